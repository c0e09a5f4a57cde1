#pragma once

#include <utility>

namespace vantle {

// What a monitor publishes: its readings whole, in one struct with
// `operator==`. The main thread takes each pass's readings here, and the
// monitor tells its one change signal only when they differ from those
// published, so whoever shows them re-renders when a value moved, never once
// per pass for nothing.
template <class Snapshot>
class PublishedSnapshot {
public:
    const Snapshot& get() const { return m_published; }

    // Takes `next`; whether it differs from what was published (then tell).
    [[nodiscard]] bool take(Snapshot next) {
        if (next == m_published) return false;
        m_published = std::move(next);
        return true;
    }

private:
    Snapshot m_published;
};

}  // namespace vantle
