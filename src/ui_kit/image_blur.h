#pragma once

class QImage;

namespace vantle {

// A soft blur close to a Gaussian of the given radius (three box passes each
// way), for pictures made once and kept: far too slow for a paint.
class ImageBlur {
public:
    ImageBlur() = delete;

    // `image` becomes premultiplied ARGB; its edges are taken as repeating outwards.
    static void blur(QImage& image, double radius);
};

}  // namespace vantle
