#pragma once

#include <QAbstractVideoSurface>
#include <QImage>
#include <QMutex>

// Receives decoded frames and keeps the last one as a 32-bit ARGB image.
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

    QImage image() const;

signals:
    void frameAvailable();

private:
    mutable QMutex imageLock;
    QImage m_image;
};
