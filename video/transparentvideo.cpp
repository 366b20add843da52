#include "video/transparentvideo.h"

#include "base/logging.h"

#include <QPaintEngine>
#include <QPainter>
#include <QUrl>

#include <cmath>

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

void TransparentVideo::setPathResolver(PathResolver resolver)
{
    pathResolver() = std::move(resolver);
}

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

void TransparentVideo::play()
{
    player.play();
}

void TransparentVideo::stop()
{
    player.stop();
}

void TransparentVideo::pause()
{
    player.pause();
}

void TransparentVideo::frameReady()
{
    video = surface.currentVideoFrame();
    frameStale = true;
    update();
}

QImage TransparentVideo::currentFrame() const
{
    if (frameStale) {
        if (!TransparentVideoSurface::premultiplied(video, &frame))
            frame = QImage();
        frameStale = false;
    }
    return frame;
}

void TransparentVideo::mediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    if (status != QMediaPlayer::EndOfMedia)
        return;
    if (m_repeat) {
        player.play();
        return;
    }
    if (video.isValid()) {
        frame = QImage(video.size(), QImage::Format_ARGB32_Premultiplied);
        video = QVideoFrame();
        frameStale = false;
    }
    frame.fill(Qt::transparent);
    update();
}

// The scene clears the item's target to fillColor (composition "source")
// right before paint(). Over a fully transparent target, copying the frame
// gives the same pixels as blending it, and an unscaled, pixel-aligned copy
// of a premultiplied image is a plain blit. Anything that could make the two
// differ (a fill that shows, a scaling or fractional transform, opacity, a
// clip, a mode set by the caller) keeps the blend.
static bool copiesOntoClearTarget(const QPainter *painter, const QColor &fill)
{
    if (!fill.isValid() || fill.alpha() != 0)
        return false;
    if (painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() < 1.0 ||
        painter->hasClipping())
        return false;
    const QTransform &t = painter->deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
           t.dy() == std::floor(t.dy());
}

// QImage::scaled() hands back the frame itself when the size it works out
// is the frame's own.
bool TransparentVideo::drawsAtOwnSize(QSize own) const
{
    if (m_fillMode == None)
        return true;
    const QSize itemSize{int(width()), int(height())};
    if (itemSize.isEmpty())
        return false;
    QSize scaled = own;
    switch (m_fillMode) {
    case Stretch:
        scaled.scale(itemSize, Qt::IgnoreAspectRatio);
        break;
    case PreserveAspectFit:
        scaled.scale(itemSize, Qt::KeepAspectRatio);
        break;
    case PreserveAspectCrop:
        scaled.scale(itemSize, Qt::KeepAspectRatioByExpanding);
        break;
    default:
        return false;
    }
    return QSize(qMax(scaled.width(), 1), qMax(scaled.height(), 1)) == own;
}

// A raster image as target, where the picture would be copied unscaled: the
// frame goes straight into the target, premultiplied on the way, in one
// pass over its pixels.
bool TransparentVideo::paintsOntoTarget(QPainter *painter) const
{
    QPaintDevice *device = painter->device();
    const QPaintEngine *engine = painter->paintEngine();
    if (!device || device->devType() != QInternal::Image || !engine || engine->type() != QPaintEngine::Raster)
        return false;
    if (!copiesOntoClearTarget(painter, fillColor()) || !drawsAtOwnSize(video.size()))
        return false;
    const QTransform &t = painter->deviceTransform();
    constexpr qreal kFarthest = 1 << 24;
    if (qAbs(t.dx()) > kFarthest || qAbs(t.dy()) > kFarthest)
        return false;
    return TransparentVideoSurface::premultiplyOnto(video, static_cast<QImage *>(device),
                                                    QPoint(int(t.dx()), int(t.dy())));
}

void TransparentVideo::paint(QPainter *painter)
{
    if (!painter)
        return;
    if (video.isValid() && paintsOntoTarget(painter))
        return;
    const QImage picture = currentFrame();
    if (picture.isNull())
        return;
    const QSize itemSize{int(width()), int(height())};
    QImage drawn;
    switch (m_fillMode) {
    case None:
        drawn = picture;
        break;
    case Stretch:
        drawn = picture.scaled(itemSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        break;
    case PreserveAspectFit:
        drawn = picture.scaled(itemSize, Qt::KeepAspectRatio, Qt::FastTransformation);
        break;
    case PreserveAspectCrop:
        drawn = picture.scaled(itemSize, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
        break;
    default:
        return;
    }
    if (!copiesOntoClearTarget(painter, fillColor())) {
        painter->drawImage(0, 0, drawn);
        return;
    }
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(0, 0, drawn);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}
