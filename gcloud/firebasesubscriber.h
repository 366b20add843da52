#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QTextDecoder;

// One live subscription to a realtime-database node through its event
// stream. A plain pipe: every piece of the stream reaches the script as text
// the moment it arrives; the script parses the events. GUI thread only.
class FirebaseSubscriber : public QObject
{
    Q_OBJECT
public:
    // Redirects followed in a row before the stream counts as failed.
    static constexpr int kMaxRedirects = 5;

    enum class State { Idle, Streaming, Failed, Ended };

    FirebaseSubscriber();
    ~FirebaseSubscriber() override;

    Q_INVOKABLE void subscribe(QString url);
    // From the moment this returns, dataReceived is no longer emitted.
    Q_INVOKABLE void unsubscribe();
    // Reopens the stream on the subscribed URL when the last one failed.
    Q_INVOKABLE void checkUp();

    State state() const;

signals:
    void dataReceived(QString data);

private slots:
    void eventReadyRead();
    void eventFinished();
    void slotError(QNetworkReply::NetworkError code);

private:
    void openStream(const QUrl &target);
    void dropReply();

    QNetworkReply *reply = nullptr;
    QString url;
    QNetworkAccessManager manager;
    // UTF-8 state carried across pieces of one stream.
    std::unique_ptr<QTextDecoder> decoder;
    int redirectsFollowed = 0;
    // The last stream ended with an error or at a redirect that was refused.
    bool failed = false;
};
