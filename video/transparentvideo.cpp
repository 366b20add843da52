#include "video/transparentvideo.h"

#include "base/logging.h"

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

void TransparentVideo::paint(QPainter *painter)
{
    if (!painter || frame.isNull())
        return;
    const QSize itemSize{int(width()), int(height())};
    QImage drawn;
    switch (m_fillMode) {
    case None:
        drawn = frame;
        break;
    case Stretch:
        drawn = frame.scaled(itemSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        break;
    case PreserveAspectFit:
        drawn = frame.scaled(itemSize, Qt::KeepAspectRatio, Qt::FastTransformation);
        break;
    case PreserveAspectCrop:
        drawn = frame.scaled(itemSize, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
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
