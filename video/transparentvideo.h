#pragma once

#include <QQuickPaintedItem>

// QML type TransparentVideo. Filled in with the video issue.
class TransparentVideo : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit TransparentVideo(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};
