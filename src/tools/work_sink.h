#pragma once

#include <cstdint>

namespace vantle {

// Where every kernel result of a measurement goes, so that each one is used and
// the measurement's score comes from the sum.
class WorkSink {
public:
    void add(std::int64_t count) { m_total += count; }
    std::int64_t total() const { return m_total; }

private:
    std::int64_t m_total = 0;
};

}  // namespace vantle
