#pragma once

// X11's headers define None and friends as macros, which would break the
// FillMode enumeration below; they have no business in this code.
#ifdef None
#error "X11 headers must not be included together with the video item"
#endif

#include "video/transparentvideosurface.h"

#include <QColor>
#include <QImage>
#include <QMediaPlayer>
#include <QQuickPaintedItem>
#include <functional>

// QML type TransparentVideo: plays a file through its own video surface and
// paints the frames with their alpha, so what lies behind shows through.
class TransparentVideo : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)
    Q_PROPERTY(bool repeat READ repeat WRITE setRepeat)
    Q_PROPERTY(bool autoPlay READ autoPlay WRITE setAutoPlay)
    Q_PROPERTY(QColor transparentColor READ transparentColor WRITE setTransparentColor)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode)

public:
    enum FillMode : int { None = 0, Stretch = 1, PreserveAspectFit = 2, PreserveAspectCrop = 3 };
    Q_ENUM(FillMode)

    explicit TransparentVideo(QQuickItem *parent = nullptr);
    ~TransparentVideo() override;

    void componentComplete() override;
    void paint(QPainter *painter) override;

    // Turns a source text into a local path (the program resolves it against
    // the current project). Unset, or an empty answer: a "file:" URL or the
    // text itself.
    using PathResolver = std::function<QString(const QString &)>;
    static void setPathResolver(PathResolver resolver);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    bool repeat() const { return m_repeat; }
    void setRepeat(bool repeat) { m_repeat = repeat; }
    bool autoPlay() const { return m_autoPlay; }
    void setAutoPlay(bool autoPlay) { m_autoPlay = autoPlay; }
    QColor transparentColor() const { return m_transparentColor; }
    void setTransparentColor(const QColor &color) { m_transparentColor = color; }
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);

    Q_INVOKABLE void play();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void pause();

    // For tests and benchmarks: the parts the item drives.
    QMediaPlayer *mediaPlayer() { return &player; }
    TransparentVideoSurface *videoSurface() { return &surface; }
    // The picture paint() draws: the current frame premultiplied (made on
    // the first call after a new frame), or nothing.
    QImage currentFrame() const;

private slots:
    void frameReady();
    void mediaStatusChanged(QMediaPlayer::MediaStatus status);

private:
    bool paintsOntoTarget(QPainter *painter) const;
    bool drawsAtOwnSize(QSize own) const;

    QMediaPlayer player;
    TransparentVideoSurface surface;
    QVideoFrame video;    // the frame to show; none once cleared
    mutable QImage frame; // its picture, or the cleared one
    mutable bool frameStale = false;
    QString m_source;
    bool m_repeat = false;
    bool m_autoPlay = false;
    QColor m_transparentColor = QColor(255, 0, 0, 255);
    FillMode m_fillMode = PreserveAspectFit;
};
