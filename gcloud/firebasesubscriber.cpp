#include "gcloud/firebasesubscriber.h"

#include "base/config.h"
#include "base/logging.h"

#include <QMetaEnum>
#include <QNetworkRequest>
#include <QTextCodec>
#include <QTextDecoder>

FirebaseSubscriber::FirebaseSubscriber() : QObject(nullptr) {}

FirebaseSubscriber::~FirebaseSubscriber()
{
    url.clear();
    if (reply)
        disconnect(reply, nullptr, this, nullptr);
    reply = nullptr; // the manager takes its replies with it
}

void FirebaseSubscriber::subscribe(QString u)
{
    url = u;
    redirectsFollowed = 0;
    openStream(QUrl(url, QUrl::TolerantMode));
}

void FirebaseSubscriber::unsubscribe()
{
    url.clear();
    dropReply();
}

void FirebaseSubscriber::checkUp()
{
    if (!reply || url.isEmpty())
        return;
    if (failed || reply->error() != QNetworkReply::NoError) {
        redirectsFollowed = 0;
        openStream(QUrl(url, QUrl::TolerantMode));
    }
}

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
    decoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
    QNetworkRequest request(target);
    request.setRawHeader("Accept", "text/event-stream");
    // Redirects are followed here, with the checks below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply = manager.get(request);
    if (!reply)
        return;
    connect(reply, &QNetworkReply::readyRead, this, &FirebaseSubscriber::eventReadyRead);
    connect(reply, &QNetworkReply::finished, this, &FirebaseSubscriber::eventFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &FirebaseSubscriber::slotError);
}

void FirebaseSubscriber::eventReadyRead()
{
    auto *r = qobject_cast<QNetworkReply *>(sender());
    if (!r || r != reply)
        return;
    QByteArray bytes = r->readAll();
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400 && r->hasRawHeader("Location"))
        return; // the body of a redirect is not part of any stream
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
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
        const QUrl target = r->url().resolved(location);
        const QString scheme = target.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            qCWarning(lcCloud).noquote()
                << "event stream redirect refused:" << maskSecrets(target.toString());
            failed = true;
            return;
        }
        if (redirectsFollowed >= kMaxRedirects) {
            qCWarning(lcCloud) << "event stream: too many redirects";
            failed = true;
            return;
        }
        ++redirectsFollowed;
        openStream(target); // `url` keeps the subscribed address for later reopening
        return;
    }
    if (r->error() != QNetworkReply::NoError)
        failed = true;
}

void FirebaseSubscriber::slotError(QNetworkReply::NetworkError code)
{
    qCDebug(lcCloud).noquote() << "error firebase subscriber"
                               << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
}
