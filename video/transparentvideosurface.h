#pragma once

#include <QAbstractVideoSurface>
#include <QImage>
#include <QMutex>

// Receives decoded frames and keeps the last one, premultiplied for painting.
// present() may run on the media backend's thread; the image is handed over
// under a lock, and a reader always gets its own copy.
class TransparentVideoSurface : public QAbstractVideoSurface
{
    Q_OBJECT
public:
    explicit TransparentVideoSurface(QObject *parent = nullptr);
    ~TransparentVideoSurface() override;

    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType handleType = QAbstractVideoBuffer::NoHandle) const override;
    bool start(const QVideoSurfaceFormat &format) override;
    bool present(const QVideoFrame &frame) override;

    // The last frame as 32-bit ARGB (not premultiplied), made on each call.
    QImage image() const;
    // The last frame premultiplied, as painting wants it (shared, no copy).
    QImage paintImage() const;

signals:
    void frameAvailable();

private:
    mutable QMutex imageLock;
    QImage m_image;       // premultiplied
    QImage m_spare;       // the one before, reused once nothing holds it
    QVideoFrame m_frame; // the frame m_image was made from
};
