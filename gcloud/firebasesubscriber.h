#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

class QTextDecoder;

// One live subscription to a realtime-database node through its event
// stream. A plain pipe: every piece of the stream reaches the script as text
// the moment it arrives; the script parses the events. GUI thread only.
//
// A subscription outlives its streams: after any end (an error, a clean
// close, the service's "cancel" or "auth_revoked" followed by a close) the
// stream is opened again after a delay that doubles while streams keep
// ending soon, and a stream silent for longer than the service's keep-alive
// period allows counts as dead and is opened again. Every new stream begins
// with the node's current value, so nothing changed meanwhile is missed.
class FirebaseSubscriber : public QObject
{
    Q_OBJECT
public:
    // Redirects followed in a row before the stream counts as failed.
    static constexpr int kMaxRedirects = 5;
    // Reopening after an end: first delay, doubled up to the last one.
    static constexpr int kReopenFirstDelayMs = 1000;
    static constexpr int kReopenMaxDelayMs = 60000;
    // The service sends a keep-alive about every 30 s.
    static constexpr int kSilenceLimitMs = 90000;

    struct Timing
    {
        int reopenFirstDelayMs = kReopenFirstDelayMs;
        int reopenMaxDelayMs = kReopenMaxDelayMs;
        int silenceLimitMs = kSilenceLimitMs;
    };
    // Test seam: shorter delays and silence limit for subscribers made later.
    static void setTimingForTesting(const Timing &timing);

    enum class State { Idle, Streaming, Failed, Ended };

    FirebaseSubscriber();
    ~FirebaseSubscriber() override;

    Q_INVOKABLE void subscribe(QString url);
    // From the moment this returns, dataReceived is no longer emitted.
    Q_INVOKABLE void unsubscribe();
    // Reopens the stream on the subscribed URL when the last one failed.
    Q_INVOKABLE void checkUp();

    State state() const;

    // checkUp on every live subscriber, whichever copy of the script library
    // made it (pages compiled after a cleared component cache have their own).
    static void checkUpAll();

signals:
    void dataReceived(QString data);
    // A new stream was opened: what the last one left unfinished is void.
    void streamOpened();

private slots:
    void eventReadyRead();
    void eventFinished();
    void slotError(QNetworkReply::NetworkError code);

private:
    void openStream(const QUrl &target);
    void dropReply();
    void streamEnded();
    void reopen();

    QNetworkReply *reply = nullptr;
    QString url;
    // Made for the first stream: a manager's construction probes the
    // network set-up, which a player without a service never needs.
    std::unique_ptr<QNetworkAccessManager> manager;
    // UTF-8 state carried across pieces of one stream.
    std::unique_ptr<QTextDecoder> decoder;
    int redirectsFollowed = 0;
    // The last stream ended with an error or at a redirect that was refused.
    bool failed = false;
    Timing timing;
    QTimer reopenTimer;
    QTimer silenceTimer;
    QElapsedTimer streamAge;
    int reopenDelayMs = 0;
};
