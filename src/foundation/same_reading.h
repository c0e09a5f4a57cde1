#pragma once

#include <cmath>

namespace vantle {

// Whether a reading stayed as it was. An unknown reading (NaN) that stays
// unknown did not move, though NaN equals nothing, itself included.
class SameReading {
public:
    SameReading() = delete;

    template <typename T>
    static bool of(const T& before, const T& now) {
        return before == now;
    }
    static bool of(double before, double now) { return before == now || (std::isnan(before) && std::isnan(now)); }
};

}  // namespace vantle
