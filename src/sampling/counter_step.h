#pragma once

#include <cstdint>

namespace vantle {

// How far a cumulative byte counter moved between two readings `seconds`
// apart: 0 when it went back (a wrap, a reset) or moved faster than
// `maxPerSecond`, which no hardware does (a counter swapped or rewritten
// under us). Either way the later reading is only a new baseline.
class CounterStep {
public:
    CounterStep() = delete;

    static std::uint64_t between(std::uint64_t before, std::uint64_t now, double seconds, double maxPerSecond) {
        if (now < before) return 0;
        const std::uint64_t step = now - before;
        return static_cast<double>(step) <= maxPerSecond * seconds ? step : 0;
    }
};

}  // namespace vantle
