#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

class QNetworkAccessManager;
class QNetworkReply;

// One asynchronous GET for a screen component: a feed or service reply as
// text, or a picture named by feed content as a data address. The body is
// bounded; a reply past the bound is stopped and reported as a failure.
class FeedRequest : public QObject
{
    Q_OBJECT
public:
    // Feed and service replies; pictures shown straight from the network.
    static constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;
    static constexpr qint64 kMaxPictureBytes = 2 * 1024 * 1024;
    static constexpr int kLookupTimeoutMs = 10000;

    explicit FeedRequest(QObject *parent = nullptr);
    ~FeedRequest() override;

    // Text of url; maxBytes <= 0 takes kMaxReplyBytes.
    Q_INVOKABLE void get(const QString &url, const QVariantMap &headers, qint64 maxBytes, int timeoutMs);
    // A picture from feed content: checked like VAPI::isFetchableContentUrl,
    // bounded by maxBytes (<= 0: kMaxPictureBytes); the text of finished() is
    // a "data:" address of its bytes.
    Q_INVOKABLE void getPicture(const QString &url, qint64 maxBytes, int timeoutMs);
    Q_INVOKABLE void abort();

    // Whether every address of a host may be fetched for feed content.
    static bool isPublicAddress(const QHostAddress &address);
    // Same scheme, host and port as one of the configured service addresses.
    static bool isConfiguredService(const QUrl &url);
    static bool isWebUrl(const QUrl &url);

signals:
    // error: "" on success, else "too large", "refused address", "timed out" or "failed".
    void finished(bool ok, int status, const QString &text, const QString &error);

private:
    void start();
    void finish(bool ok, int status, const QString &text, const QString &error);

    QNetworkAccessManager *manager = nullptr;
    QPointer<QNetworkReply> reply;
    QTimer timer;
    QUrl target;
    QVariantMap requestHeaders;
    QByteArray body;
    qint64 limit = kMaxReplyBytes;
    bool picture = false;
    bool done = true;
    int lookupId = -1;
};
