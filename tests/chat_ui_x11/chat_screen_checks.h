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

}  // namespace vantle::test
