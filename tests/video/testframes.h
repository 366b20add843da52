/*
 * Builds the test frame with mixed alpha and the reference picture for each fill mode, which the
 * video tests compare with what the item paints.
 */
#pragma once

#include "video/transparentvideo.h"

#include <QImage>
#include <QSizeF>

// Clear, opaque and in-between pixels side by side (plain ARGB).
inline QImage mixedAlphaFrame(QSize size)
{
    QImage img(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Column 0 of each four is clear and column 1 opaque; the rest vary, so x = 2, y = 1
            // gives 14 + 13 = 27.
            const int a = x % 4 == 0 ? 0 : x % 4 == 1 ? 255 : (x * 7 + y * 13) & 255;
            line[x] = qRgba((x * 37) & 255, (y * 53) & 255, (x + y) & 255, a);
        }
    }
    return img;
}

// The picture a fill mode draws at (0, 0), made from the item's frame.
inline QImage scaledForMode(const QImage &frame, int mode, QSizeF itemSize)
{
    // Truncates, as the item must: 100.9 by 50.5 becomes 100 by 50.
    const QSize size(int(itemSize.width()), int(itemSize.height()));
    switch (mode) {
    case TransparentVideo::Stretch:
        return frame.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    case TransparentVideo::PreserveAspectFit:
        return frame.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
    case TransparentVideo::PreserveAspectCrop:
        return frame.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
    default:
        return frame;
    }
}
