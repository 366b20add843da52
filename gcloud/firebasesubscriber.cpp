/*
 * Keeps one HTTP event stream open per subscriber and passes its text on as signals. subscribe()
 * stores the address and goes through reopen() to openStream(); the end of a stream leads to
 * streamEnded(), which starts the timer that calls reopen() again. A non-empty url means that a
 * subscription is wanted, and the timer paths stop when it is empty. The reply pointer marks the
 * current stream: dropReply() cuts a reply off before another takes its place, and the slots
 * ignore senders other than the current one.
 */
#include "gcloud/firebasesubscriber.h"

#include "base/config.h"
#include "base/logging.h"

#include <QMetaEnum>
#include <QSet>
#include <QNetworkRequest>
#include <QTextCodec>
#include <QTextDecoder>

namespace {
FirebaseSubscriber::Timing &defaultTiming()
{
    static FirebaseSubscriber::Timing timing;
    return timing;
}

// Every subscriber alive, GUI thread only.
QSet<FirebaseSubscriber *> &liveSubscribers()
{
    static QSet<FirebaseSubscriber *> live;
    return live;
}
} // namespace

void FirebaseSubscriber::checkUpAll()
{
    // Walks a copy, because checkUp() can emit streamOpened and a slot may create or destroy
    // subscribers. The test against the live set skips those destroyed since the copy was made.
    const QSet<FirebaseSubscriber *> now = liveSubscribers();
    for (FirebaseSubscriber *s : now)
        if (liveSubscribers().contains(s))
            s->checkUp();
}

void FirebaseSubscriber::setTimingForTesting(const Timing &t)
{
    defaultTiming() = t;
}

FirebaseSubscriber::FirebaseSubscriber() : QObject(nullptr), timing(defaultTiming())
{
    liveSubscribers().insert(this);
    reopenDelayMs = timing.reopenFirstDelayMs;
    reopenTimer.setSingleShot(true);
    silenceTimer.setSingleShot(true);
    connect(&reopenTimer, &QTimer::timeout, this, &FirebaseSubscriber::reopen);
    connect(&silenceTimer, &QTimer::timeout, this, [this] {
        if (!reply || url.isEmpty())
            return;
        qCWarning(lcCloud) << "event stream silent for" << timing.silenceLimitMs / 1000 << "s; opening it again";
        // The reply is dropped first, so that the "finished" its abort causes does not reach
        // eventFinished() and streamEnded() runs once. With the default timing such a stream is
        // older than 60 s, so the next one opens after the first delay of 1 s.
        dropReply();
        streamEnded();
    });
}

FirebaseSubscriber::~FirebaseSubscriber()
{
    liveSubscribers().remove(this);
    url.clear();
    // The manager is destroyed after this body, with the other members; a signal from the reply at
    // that time would reach an object already half gone.
    if (reply)
        disconnect(reply, nullptr, this, nullptr);
    reply = nullptr; // the manager takes its replies with it
}

void FirebaseSubscriber::subscribe(QString u)
{
    url = u;
    reopenDelayMs = timing.reopenFirstDelayMs;
    reopen();
}

void FirebaseSubscriber::unsubscribe()
{
    url.clear();
    reopenTimer.stop();
    silenceTimer.stop();
    dropReply();
}

// Skips the wait for the reopen timer, but only while a failed reply is still held. After a clean
// end, or after a silent stream was dropped, the timer decides.
void FirebaseSubscriber::checkUp()
{
    if (!reply || url.isEmpty())
        return;
    if (failed || reply->error() != QNetworkReply::NoError)
        reopen();
}

void FirebaseSubscriber::reopen()
{
    // A call from outside the timer must cancel the pending one, or it would replace the new
    // stream a moment later.
    reopenTimer.stop();
    if (url.isEmpty())
        return;
    // Reset here and not in openStream(), which also runs for each redirect and would otherwise
    // never reach the limit.
    redirectsFollowed = 0;
    openStream(QUrl(url, QUrl::TolerantMode));
}

// Schedules the next stream. Streams that lived long start over at the
// first delay; streams that keep ending soon wait longer each time.
void FirebaseSubscriber::streamEnded()
{
    silenceTimer.stop();
    if (url.isEmpty())
        return;
    if (streamAge.isValid() && streamAge.elapsed() >= timing.reopenMaxDelayMs)
        reopenDelayMs = timing.reopenFirstDelayMs;
    // The delay is used before it is doubled: the defaults give waits of 1, 2, 4, 8, 16, 32 and
    // then 60 s.
    reopenTimer.start(reopenDelayMs);
    reopenDelayMs = qMin(reopenDelayMs * 2, timing.reopenMaxDelayMs);
}

// A finished reply is kept until the next stream opens, which lets Failed and Ended be told apart
// during the wait. Idle also covers the wait after a silent stream, whose reply is gone.
FirebaseSubscriber::State FirebaseSubscriber::state() const
{
    if (!reply)
        return State::Idle;
    if (reply->isRunning() && !failed)
        return State::Streaming;
    if (failed || reply->error() != QNetworkReply::NoError)
        return State::Failed;
    return State::Ended;
}

void FirebaseSubscriber::dropReply()
{
    if (!reply)
        return;
    QNetworkReply *r = reply;
    // Cleared and disconnected before abort(), which emits "finished" at once and would otherwise
    // count as the end of the stream.
    reply = nullptr;
    disconnect(r, nullptr, this, nullptr);
    if (r->isRunning())
        r->abort();
    r->deleteLater(); // this may run inside one of its own signals
}

void FirebaseSubscriber::openStream(const QUrl &target)
{
    dropReply();
    failed = false;
    // A new decoder for each stream: half a character left by a broken stream must not be joined
    // to the first bytes of the next.
    decoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
    QNetworkRequest request(target);
    request.setRawHeader("Accept", "text/event-stream");
    // Redirects are followed here, with the checks below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!manager)
        manager = std::make_unique<QNetworkAccessManager>();
    reply = manager->get(request);
    if (!reply)
        return;
    streamAge.start();
    // Started before any byte has come, so a connection that is never answered is given up too.
    silenceTimer.start(timing.silenceLimitMs);
    connect(reply, &QNetworkReply::readyRead, this, &FirebaseSubscriber::eventReadyRead);
    connect(reply, &QNetworkReply::finished, this, &FirebaseSubscriber::eventFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &FirebaseSubscriber::slotError);
    emit streamOpened();
}

void FirebaseSubscriber::eventReadyRead()
{
    auto *r = qobject_cast<QNetworkReply *>(sender());
    if (!r || r != reply)
        return;
    QByteArray bytes = r->readAll();
    silenceTimer.start(timing.silenceLimitMs);
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400 && r->hasRawHeader("Location"))
        return; // the body of a redirect is not part of any stream
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // A character cut between two pieces waits in the decoder: for the bytes C3 and A9 arriving
    // apart, the first piece gives no text and no signal, the second gives "é".
    const QString text = decoder->toUnicode(bytes);
    if (!text.isEmpty())
        emit dataReceived(text);
}

void FirebaseSubscriber::eventFinished()
{
    auto *r = qobject_cast<QNetworkReply *>(sender());
    if (!r || r != reply)
        return;
    const QUrl location = r->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!location.isEmpty()) {
        // A relative address is resolved against the hop that sent it, not against the subscribed
        // one.
        const QUrl target = r->url().resolved(location);
        const QString scheme = target.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            qCWarning(lcCloud).noquote()
                << "event stream redirect refused:" << maskSecrets(target.toString());
            failed = true;
            streamEnded();
            return;
        }
        // With a limit of 5, the sixth redirect in a row ends the stream as failed.
        if (redirectsFollowed >= kMaxRedirects) {
            qCWarning(lcCloud) << "event stream: too many redirects";
            failed = true;
            streamEnded();
            return;
        }
        ++redirectsFollowed;
        openStream(target); // `url` keeps the subscribed address for later reopening
        return;
    }
    if (r->error() != QNetworkReply::NoError)
        failed = true;
    streamEnded();
}

// Only logs: "finished" follows an error, and eventFinished() sets the failed flag and plans the
// next stream.
void FirebaseSubscriber::slotError(QNetworkReply::NetworkError code)
{
    qCDebug(lcCloud).noquote() << "error firebase subscriber"
                               << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
}
