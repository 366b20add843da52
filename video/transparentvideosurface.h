#pragma once

#include <QAbstractVideoSurface>
#include <QImage>
#include <QMutex>

// Receives decoded frames and keeps the last one; its pixels are read when
// they are painted. present() may run on the media backend's thread; the
// frame is handed over under a lock.
class TransparentVideoSurface : public QAbstractVideoSurface
{
    Q_OBJECT
public:
    explicit TransparentVideoSurface(QObject *parent = nullptr);
    ~TransparentVideoSurface() override;

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(
        QAbstractVideoBuffer::HandleType handleType = QAbstractVideoBuffer::NoHandle) const override;
    bool start(const QVideoSurfaceFormat &format) override;
    bool present(const QVideoFrame &frame) override;

    // The last frame as 32-bit ARGB (not premultiplied), made on each call.
    QImage image() const;
    // The last frame premultiplied, as painting wants it, made once per
    // frame (shared, no copy).
    QImage paintImage() const;
    // The last frame as presented.
    QVideoFrame currentVideoFrame() const;

    // A frame's pixels premultiplied into `into`, whose buffer is reused when
    // nothing else holds it. False when the frame cannot be read.
    static bool premultiplied(const QVideoFrame &frame, QImage *into);
    // A frame's pixels premultiplied straight into `target`, its top-left
    // corner at `at`, cut to the target. False, with nothing written, unless
    // the frame can be read and `target` is a premultiplied 32-bit ARGB
    // image that nothing else holds.
    static bool premultiplyOnto(const QVideoFrame &frame, QImage *target, QPoint at);

signals:
    void frameAvailable();

private:
    mutable QMutex imageLock;
    QVideoFrame m_frame;               // the last presented frame
    quint64 m_frameSerial = 0;         // frames presented so far
    mutable QImage m_image;            // a frame premultiplied, made on demand
    mutable quint64 m_imageSerial = 0; // the frame m_image was made from
    mutable QImage m_spare;            // the one before, reused once nothing holds it
};
