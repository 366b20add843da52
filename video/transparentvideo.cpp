#include "video/transparentvideo.h"

TransparentVideo::TransparentVideo(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void TransparentVideo::paint(QPainter *) {}
