#pragma once

namespace vantle {

// The GPU monitor's readings at one moment (its history aside: it follows
// the UI's visibility). Starts as the monitor's readings before its first pass.
struct GPUSnapshot {
    double usage = 0;  // 0 to 100 %, never unknown

    bool operator==(const GPUSnapshot&) const = default;
};

}  // namespace vantle
