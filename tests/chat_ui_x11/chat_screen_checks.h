#pragma once

#include <QImage>
#include <QRect>

namespace vantle::test {

// Pixels of the chat's first-rank text (near white on the near-black chat)
// inside `area`.
inline int brightTextPixels(const QImage& image, const QRect& area) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qGray(image.pixel(x, y)) > 200) ++count;
        }
    }
    return count;
}

// Lines of the chat's first-rank text inside `area`: bands of rows with such pixels.
inline int brightTextLines(const QImage& image, const QRect& area) {
    int lines = 0;
    bool inLine = false;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const bool bright = brightTextPixels(image, QRect(inside.left(), y, inside.width(), 1)) > 0;
        lines += bright && !inLine;
        inLine = bright;
    }
    return lines;
}

}  // namespace vantle::test
