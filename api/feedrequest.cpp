/*
 * Runs one size-limited GET at a time and reports the outcome through finished(). get() and
 * getPicture() cancel what was running, set the limit and start the timer; getPicture() also wants
 * a configured service or a host with public addresses only before start() sends the request. The
 * reply handlers gather the body under the limit. Success, failure, refusal and timeout all go
 * through finish(), where `done` lets only the first of them out.
 */
#include "api/feedrequest.h"

#include "base/config.h"
#include "base/logging.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The services whose addresses the deployment configures; their hosts are
// trusted as configured, loopback or private ones included.
const char *const kServiceUrlKeys[] = {"photos/url", "microblog/url", "news/feedUrl", "weather/forecastUrl",
                                       "geocoding/url"};

int defaultPort(const QUrl &u)
{
    return u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

// Compares the leading `bits` bits. For 0xAC100000 with 12 bits the mask is 0xFFF00000, so
// 0xAC1F0001 matches and 0xAC200001 does not. Zero bits are handled apart, because shifting a
// 32-bit value by 32 is undefined.
bool inV4(quint32 a, quint32 net, int bits)
{
    const quint32 mask = bits == 0 ? 0 : ~quint32(0) << (32 - bits);
    return (a & mask) == (net & mask);
}

} // namespace

bool FeedRequest::isWebUrl(const QUrl &u)
{
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !u.host().isEmpty();
}

bool FeedRequest::isConfiguredService(const QUrl &u)
{
    // Settings are read on each call; an empty or malformed one fails isWebUrl() and is passed
    // over. Ports are compared with the default filled in, so https without a port equals https
    // with port 443.
    for (const char *key : kServiceUrlKeys) {
        const QUrl c(VelmoConfig::global().value(QLatin1String(key)));
        if (isWebUrl(c) && c.scheme().compare(u.scheme(), Qt::CaseInsensitive) == 0 &&
            c.host().compare(u.host(), Qt::CaseInsensitive) == 0 &&
            c.port(defaultPort(c)) == u.port(defaultPort(u)))
            return true;
    }
    return false;
}

// Public unicast only: no loopback, private, shared, link-local, multicast,
// documentation or reserved range, in IPv4 and IPv6 (mapped IPv4 included).
bool FeedRequest::isPublicAddress(const QHostAddress &address)
{
    bool isV4 = false;
    // Also succeeds for an IPv6 address that maps an IPv4 one, so that form meets the same table.
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        static const struct
        {
            quint32 net;
            int bits;
        } blocked[] = {
            {0x00000000, 8},  {0x0A000000, 8},  {0x64400000, 10}, {0x7F000000, 8},  {0xA9FE0000, 16},
            {0xAC100000, 12}, {0xC0000000, 24}, {0xC0000200, 24}, {0xC0A80000, 16}, {0xC6120000, 15},
            {0xC6336400, 24}, {0xCB007100, 24}, {0xE0000000, 3},
        };
        for (const auto &b : blocked)
            if (inV4(v4, b.net, b.bits))
                return false;
        return true;
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    // The mask 0xE0 below keeps the top three bits, so first bytes from 0x20 to 0x3F pass.
    // Loopback, starting with 0x00, and link-local, starting with 0xFE, do not.
    const Q_IPV6ADDR a = address.toIPv6Address();
    // Global unicast is 2000::/3; of it, documentation 2001:db8::/32 is not public.
    if ((a[0] & 0xE0) != 0x20)
        return false;
    if (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x0d && a[3] == 0xb8)
        return false;
    // 6to4 and Teredo carry an IPv4 address inside; that one can point anywhere.
    if ((a[0] == 0x20 && a[1] == 0x02) || (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0 && a[3] == 0))
        return false;
    return true;
}

FeedRequest::FeedRequest(QObject *parent) : QObject(parent)
{
    // One deadline covers the host lookup and the transfer together; data arriving does not extend
    // it.
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this,
            [this] { finish(false, 0, QString(), QStringLiteral("timed out")); });
}

FeedRequest::~FeedRequest()
{
    abort();
}

void FeedRequest::get(const QString &url, const QVariantMap &headers, qint64 maxBytes, int timeoutMs)
{
    abort();
    // Strict mode makes a malformed address invalid instead of repairing it, and isWebUrl() then
    // refuses it.
    target = QUrl(url, QUrl::StrictMode);
    requestHeaders = headers;
    limit = maxBytes > 0 ? maxBytes : kMaxReplyBytes;
    picture = false;
    done = false;
    timer.start(qMax(1, timeoutMs));
    if (!isWebUrl(target)) {
        // Queued, so that finished() is emitted after this call has returned, as it is for a real
        // reply.
        QMetaObject::invokeMethod(
            this, [this] { finish(false, 0, QString(), QStringLiteral("refused address")); },
            Qt::QueuedConnection);
        return;
    }
    start();
}

void FeedRequest::getPicture(const QString &url, qint64 maxBytes, int timeoutMs)
{
    abort();
    target = QUrl(url, QUrl::StrictMode);
    requestHeaders.clear();
    limit = maxBytes > 0 ? maxBytes : kMaxPictureBytes;
    picture = true;
    done = false;
    timer.start(qMax(1, timeoutMs));
    auto refuse = [this] {
        qCWarning(lcApi).noquote() << "feed address refused: not a public host"
                                   << maskSecrets(target.toString());
        finish(false, 0, QString(), QStringLiteral("refused address"));
    };
    if (!isWebUrl(target)) {
        QMetaObject::invokeMethod(
            this, [this] { finish(false, 0, QString(), QStringLiteral("refused address")); },
            Qt::QueuedConnection);
        return;
    }
    // Comes before the address checks, which would refuse a service configured on a loopback or
    // private host.
    if (isConfiguredService(target)) {
        start();
        return;
    }
    // A host written as an IP address needs no lookup and is judged directly.
    QHostAddress literal;
    if (literal.setAddress(target.host())) {
        if (isPublicAddress(literal))
            start();
        else
            QMetaObject::invokeMethod(this, refuse, Qt::QueuedConnection);
        return;
    }
    // Every address found must be public, since the connection may use any of them: one private
    // address among several refuses the host. A failed lookup gives an empty list and is refused
    // too.
    lookupId = QHostInfo::lookupHost(target.host(), this, [this, refuse](const QHostInfo &info) {
        lookupId = -1;
        if (done)
            return;
        const QList<QHostAddress> all = info.addresses();
        bool ok = !all.isEmpty();
        for (const QHostAddress &a : all)
            ok = ok && isPublicAddress(a);
        if (ok)
            start();
        else
            refuse();
    });
}

void FeedRequest::start()
{
    if (!manager)
        manager = new QNetworkAccessManager(this);
    QNetworkRequest request(target);
    for (auto it = requestHeaders.cbegin(); it != requestHeaders.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    body.clear();
    QNetworkReply *r = manager->get(request);
    reply = r;
    // Bounds what the network layer holds ahead of this object.
    r->setReadBufferSize(64 * 1024);
    auto tooLarge = [this] {
        qCWarning(lcApi).noquote() << "reply stopped: larger than" << limit
                                   << "bytes:" << maskSecrets(target.toString());
        finish(false, 0, QString(), QStringLiteral("too large"));
    };
    // Stops early when the server announces too much. The header may be absent or wrong, so the
    // bytes are counted as well.
    connect(r, &QNetworkReply::metaDataChanged, this, [this, r, tooLarge] {
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            tooLarge();
    });
    connect(r, &QNetworkReply::readyRead, this, [this, r, tooLarge] {
        // Asks for one byte more than allowed, which is enough to notice an excess. With a limit
        // of 10 and 8 bytes held, it reads at most 3: a total of 10 passes, 11 is too large.
        body += r->read(limit + 1 - body.size());
        if (body.size() > limit)
            tooLarge();
    });
    connect(r, &QNetworkReply::finished, this, [this, r, tooLarge] {
        if (done || r != reply)
            return;
        // Takes what arrived since the last readyRead; anything still waiting after that also
        // means the limit was passed.
        body += r->read(limit + 1 - body.size());
        if (body.size() > limit || r->bytesAvailable() > 0) {
            tooLarge();
            return;
        }
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A picture is delivered only on status 200 without a network error; otherwise the text is
        // empty. A text reply hands over its body even on failure, along with the status.
        if (picture) {
            const bool ok = r->error() == QNetworkReply::NoError && status == 200;
            finish(ok, status,
                   ok ? QStringLiteral("data:application/octet-stream;base64,") +
                            QString::fromLatin1(body.toBase64())
                      : QString(),
                   ok ? QString() : QStringLiteral("failed"));
            return;
        }
        // Text as the page's XMLHttpRequest would give it: UTF-8.
        const bool ok = status == 200 && r->error() == QNetworkReply::NoError;
        finish(ok, status, QString::fromUtf8(body), ok ? QString() : QStringLiteral("failed"));
    });
}

// Cancels without emitting finished(). It may be called at any time, also when nothing runs.
void FeedRequest::abort()
{
    if (lookupId >= 0) {
        QHostInfo::abortHostLookup(lookupId);
        lookupId = -1;
    }
    done = true;
    timer.stop();
    if (QNetworkReply *r = reply) {
        reply = nullptr;
        // Disconnected first, because QNetworkReply::abort() emits finished() itself. Deletion is
        // deferred, as this can run inside one of the reply's own signals.
        disconnect(r, nullptr, this, nullptr);
        r->abort();
        r->deleteLater();
    }
    body.clear();
}

void FeedRequest::finish(bool ok, int status, const QString &text, const QString &error)
{
    if (done)
        return;
    // Clears all state before emitting, so that a slot may start the next request on this object
    // at once. `text` has to be a copy, since this empties `body`.
    abort();
    emit finished(ok, status, text, error);
}
