#pragma once

#include "sampling/monitor_activity.h"

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace vantle {

// A history of readings: the newest `capacity` of them in a ring, which
// appends without allocating, and the list the views read. The list moves
// only at `publish`, so that whoever appends chooses the moment its views
// see the new state. A history that follows the UI's visibility holds its
// capacity while the UI shows and nothing while it is hidden.
template <typename T>
class ReadingHistory {
public:
    using Clock = std::chrono::steady_clock;
    enum class Order { oldestFirst, newestFirst };
    // What the list of a history that follows the visibility shows while hidden.
    enum class WhenHidden { nothing, whatItShowed };

    explicit ReadingHistory(int capacity = 0, Order order = Order::oldestFirst) : m_order(order) {
        setCapacity(capacity);
    }

    static ReadingHistory whileVisible(int visibleCapacity, WhenHidden whenHidden = WhenHidden::nothing) {
        ReadingHistory history;
        history.m_visibleCapacity = visibleCapacity;
        history.m_whenHidden = whenHidden;
        return history;
    }

    // The capacity of a history that follows the visibility, for the visibility now.
    static int capacityWhileVisible(int visibleCapacity) {
        return MonitorActivity::isUIVisible() ? visibleCapacity : 0;
    }

    // Takes the capacity for the visibility now; a visible UI gets the values
    // published, also unchanged (a view that comes on screen draws them).
    // Returns whether the list was set.
    bool applyVisibility() {
        Q_ASSERT(m_visibleCapacity);
        const bool visible = MonitorActivity::isUIVisible();
        setCapacity(visible ? *m_visibleCapacity : 0);
        if (visible) {
            publish();
        } else if (m_whenHidden == WhenHidden::nothing) {
            m_list = QList<T>();
        } else {
            return false;
        }
        return true;
    }

    // Keeps the newest values that fit.
    void setCapacity(int capacity) {
        capacity = std::max(capacity, 0);
        if (capacity == this->capacity()) return;
        std::vector<Entry> ring(static_cast<size_t>(capacity));
        const int kept = std::min(m_count, capacity);
        for (int i = 0; i < kept; ++i) ring[static_cast<size_t>(i)] = entry(m_count - kept + i);
        m_ring = std::move(ring);
        m_count = kept;
        m_head = capacity == 0 ? 0 : kept % capacity;
    }

    // Returns whether the oldest value dropped out to make room.
    bool append(T value, Clock::time_point at = {}) {
        if (m_ring.empty()) return false;
        m_ring[static_cast<size_t>(m_head)] = Entry{std::move(value), at};
        m_head = (m_head + 1) % capacity();
        const bool full = m_count == capacity();
        if (!full) ++m_count;
        return full;
    }

    void replaceNewest(T value, Clock::time_point at = {}) {
        Q_ASSERT(m_count > 0);
        m_ring[static_cast<size_t>((m_head + capacity() - 1) % capacity())] = Entry{std::move(value), at};
    }

    // Drops the oldest values appended before `cutoff`.
    void dropOlderThan(Clock::time_point cutoff) {
        while (m_count > 0 && entry(0).at < cutoff) --m_count;
    }

    // Keeps every `step`-th value counted from the oldest, and the newest.
    void thin(int step) {
        if (step <= 1 || m_count == 0) return;
        std::vector<Entry> kept;
        for (int i = 0; i < m_count; ++i)
            if (i % step == 0 || i == m_count - 1) kept.push_back(entry(i));
        std::move(kept.begin(), kept.end(), m_ring.begin());
        m_count = static_cast<int>(kept.size());
        m_head = m_count % capacity();
    }

    void clear() { m_count = 0; }

    // The oldest value kept and when it was appended; none while empty.
    std::optional<std::pair<T, Clock::time_point>> oldest() const {
        if (m_count == 0) return std::nullopt;
        return std::pair{entry(0).value, entry(0).at};
    }

    // Sets the list to the values. A list without values holds no storage:
    // Qt 6.4 compares an empty list that has some with one that has none by
    // handing memcmp a null pointer, which the views' change checks would do.
    void publish() {
        QList<T> list;
        if (m_count > 0) list.reserve(m_count);
        for (int i = 0; i < m_count; ++i) list.append(entry(m_order == Order::oldestFirst ? i : m_count - 1 - i).value);
        m_list = std::move(list);
    }

    // Sets the list to one value and keeps the values as they are, for a view
    // that shows only the latest for now.
    void publishOnly(T value) { m_list = {std::move(value)}; }

    const QList<T>& list() const { return m_list; }
    int capacity() const { return static_cast<int>(m_ring.size()); }
    int count() const { return m_count; }

private:
    struct Entry {
        T value{};
        Clock::time_point at;
    };

    // The `i`-th value from the oldest.
    const Entry& entry(int i) const {
        return m_ring[static_cast<size_t>((m_head - m_count + i + capacity()) % capacity())];
    }

    std::vector<Entry> m_ring;
    int m_head = 0;  // where the next value goes
    int m_count = 0;
    Order m_order = Order::oldestFirst;
    std::optional<int> m_visibleCapacity;
    WhenHidden m_whenHidden = WhenHidden::nothing;
    QList<T> m_list;
};

}  // namespace vantle
