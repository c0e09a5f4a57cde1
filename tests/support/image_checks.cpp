/*
 * Turns rendered pictures into numbers a test can compare. backdropOf() finds the most frequent
 * colour, and the checks for drawn content measure other pixels against it, either by lightness or
 * by exact value.
 */
#include "support/image_checks.h"

#include <QHash>

#include <cmath>

namespace vantle::test {

double meanLightness(const QImage& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            sum += image.pixelColor(x, y).lightnessF();
            ++count;
        }
    }
    // An image without pixels gives 0 rather than a division by zero.
    return count ? sum / count : 0;
}

// The area is not clipped here, so it must lie inside the image.
int pixelsApartFrom(const QImage& image, const QRect& area, const QColor& background) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // On white (1.0), a grey of lightness 0.6 counts and one of 0.8 does not.
            if (std::abs(image.pixelColor(x, y).lightnessF() - background.lightnessF()) > 0.3) ++count;
        }
    }
    return count;
}

int pixelsOf(const QImage& image, const QColor& colour, int tolerance, const QRect& area) {
    // An area wholly outside the image leaves an empty rectangle, and so a count of 0.
    const QRect within = area.isNull() ? image.rect() : area & image.rect();
    int count = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (std::abs(seen.red() - colour.red()) <= tolerance &&
                std::abs(seen.green() - colour.green()) <= tolerance &&
                std::abs(seen.blue() - colour.blue()) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

QColor backdropOf(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    QRgb most = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The leader changes only when another colour's count passes it, so a tie keeps the
            // earlier one: in A A B B B, B takes over at the fifth pixel. With no pixels the
            // result is black.
            if (++counts[pixel] > counts.value(most)) most = pixel;
        }
    }
    return QColor::fromRgb(most);
}

int pixelsDrawnOn(const QImage& image, const QRect& area) {
    return pixelsApartFrom(image, area, backdropOf(image, area));
}

qsizetype pixelsUnlikeBackdrop(const QImage& image) {
    const QRgb backdrop = backdropOf(image, image.rect()).rgb();
    qsizetype unlike = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) unlike += image.pixel(x, y) != backdrop;
    }
    return unlike;
}

// At 200 by 100 pixels, more than 2000 must differ from the backdrop.
bool isDrawn(const QImage& window) { return pixelsUnlikeBackdrop(window) > window.width() * window.height() / 10; }

// The loops follow the first image's size, so the second must be at least as large.
int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

}  // namespace vantle::test
