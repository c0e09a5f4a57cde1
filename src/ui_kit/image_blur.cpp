/*
 * Blurs a picture in place by sliding an averaging window along its rows and then its columns,
 * three times over. The window's sums are updated by one pixel in and one out per step, so the
 * cost per pixel does not grow with the radius. One scratch buffer serves all the lines.
 */
#include "ui_kit/image_blur.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vantle {
namespace {

// One box pass along a line of `count` pixels `stride` apart, each channel
// averaged over 2 × half + 1 pixels.
void boxLine(QRgb* line, int count, int stride, int half, std::vector<QRgb>& scratch) {
    if (half <= 0 || count <= 1) return;
    scratch.resize(size_t(count));
    // The line is overwritten as the window moves, so the pixels still to leave the window are
    // read from this copy.
    for (int i = 0; i < count; ++i) scratch[size_t(i)] = line[i * stride];
    const auto at = [&](int i) { return scratch[size_t(std::clamp(i, 0, count - 1))]; };
    std::array<int, 4> sum{};
    const auto add = [&](QRgb p, int sign) {
        sum[0] += sign * qAlpha(p);
        sum[1] += sign * qRed(p);
        sum[2] += sign * qGreen(p);
        sum[3] += sign * qBlue(p);
    };
    for (int i = -half; i <= half; ++i) add(at(i), 1);
    const int width = 2 * half + 1;
    for (int i = 0; i < count; ++i) {
        line[i * stride] = qRgba(sum[1] / width, sum[2] / width, sum[3] / width, sum[0] / width);
        add(at(i + half + 1), 1);
        add(at(i - half), -1);
    }
}

}  // namespace

void ImageBlur::blur(QImage& image, double radius) {
    if (image.isNull() || radius <= 0) return;
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of this width come close to a Gaussian of sigma = radius / 2.
    const double sigma = radius / 2;
    // Radius 10 gives sigma 5 and sqrt(101) / 2 = 5.02, so half is 5 and the window 11 pixels
    // wide.
    const int half = std::max(1, int(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2)));
    const int w = image.width();
    const int h = image.height();
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    // Counted in pixels, four bytes each after the conversion above; a step down a column must use
    // this and not the width.
    const int stride = int(image.bytesPerLine() / 4);
    std::vector<QRgb> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) boxLine(pixels + y * stride, w, 1, half, scratch);
        for (int x = 0; x < w; ++x) boxLine(pixels + x, h, stride, half, scratch);
    }
}

}  // namespace vantle
