#include "video/transparentvideo.h"

#include "base/logging.h"

#include <QPainter>
#include <QUrl>

TransparentVideo::TransparentVideo(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    player.setVideoOutput(&surface);
    connect(&surface, &TransparentVideoSurface::frameAvailable, this, &TransparentVideo::frameReady);
    connect(&player, &QMediaPlayer::mediaStatusChanged, this, &TransparentVideo::mediaStatusChanged);
}

TransparentVideo::~TransparentVideo()
{
    // The surface is a later member and goes first; the player must not
    // present to it any more by then.
    player.stop();
    player.setVideoOutput(static_cast<QAbstractVideoSurface *>(nullptr));
    disconnect(&surface, nullptr, this, nullptr);
    if (surface.isActive())
        surface.stop();
}

static TransparentVideo::PathResolver &pathResolver()
{
    static TransparentVideo::PathResolver resolver;
    return resolver;
}

void TransparentVideo::setPathResolver(PathResolver resolver) { pathResolver() = std::move(resolver); }

void TransparentVideo::setSource(const QString &source)
{
    m_source = source;
    if (source.isEmpty()) {
        // An empty text would otherwise name the project folder itself.
        player.setMedia(QMediaContent());
        return;
    }
    QString path;
    if (pathResolver())
        path = pathResolver()(source);
    if (path.isEmpty())
        path = source.startsWith(QLatin1String("file:")) ? QUrl(source).toLocalFile() : source;
    qCDebug(lcVideo) << "source" << source << "->" << path;
    player.setMedia(QUrl::fromLocalFile(path));
}

void TransparentVideo::setFillMode(FillMode mode)
{
    m_fillMode = mode;
    update();
}

void TransparentVideo::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    if (m_autoPlay)
        player.play();
}

void TransparentVideo::play() { player.play(); }

void TransparentVideo::stop() { player.stop(); }

void TransparentVideo::pause() { player.pause(); }

void TransparentVideo::frameReady()
{
    frame = surface.paintImage();
    update();
}

void TransparentVideo::mediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    if (status != QMediaPlayer::EndOfMedia)
        return;
    if (m_repeat) {
        player.play();
        return;
    }
    frame.fill(Qt::transparent); // detaches from the surface's copy first
    update();
}

void TransparentVideo::paint(QPainter *painter)
{
    if (!painter || frame.isNull())
        return;
    const QSize itemSize{int(width()), int(height())};
    switch (m_fillMode) {
    case None:
        painter->drawImage(0, 0, frame);
        break;
    case Stretch:
        painter->drawImage(0, 0, frame.scaled(itemSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        break;
    case PreserveAspectFit:
        painter->drawImage(0, 0, frame.scaled(itemSize, Qt::KeepAspectRatio, Qt::FastTransformation));
        break;
    case PreserveAspectCrop:
        painter->drawImage(0, 0, frame.scaled(itemSize, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation));
        break;
    default:
        break;
    }
}
