/*
 * Stores the latest values in a vector used as a ring: append overwrites at the head and moves it
 * on, and toArray unrolls the ring into a list. The constructor and resize both go through reset,
 * which fills the slots and sets the count to zero.
 */
#pragma once

#include <QList>

#include <algorithm>
#include <vector>

namespace vantle {

// Fixed-capacity history: appending never allocates once the storage exists;
// resizing to a new capacity drops every value.
template <typename T>
class RingBuffer {
public:
    explicit RingBuffer(int capacity = 0, T fill = T()) { reset(capacity, fill); }

    void resize(int capacity, T fill = T()) {
        // An unchanged capacity keeps the values and ignores the fill; a negative one counts as 0.
        if (std::max(capacity, 0) == m_capacity) return;
        reset(capacity, fill);
    }

    void append(T value) {
        if (m_capacity == 0) return;
        m_storage[static_cast<size_t>(m_head)] = value;
        m_head = (m_head + 1) % m_capacity;
        m_count = std::min(m_count + 1, m_capacity);
    }

    // The values, oldest first.
    QList<T> toArray() const {
        QList<T> out;
        if (m_capacity == 0 || m_count == 0) return out;
        out.reserve(m_count);
        // Once full, the head is at the oldest value: capacity 3 after appending 1 to 4 stores 4,
        // 2, 3 with head 1, read as 2, 3, 4.
        const int start = m_count < m_capacity ? 0 : m_head;
        for (int i = 0; i < m_count; ++i) out.append(m_storage[static_cast<size_t>((start + i) % m_capacity)]);
        return out;
    }

    int capacity() const { return m_capacity; }
    int count() const { return m_count; }
    int head() const { return m_head; }
    const std::vector<T>& storage() const { return m_storage; }

private:
    void reset(int capacity, T fill) {
        m_capacity = std::max(capacity, 0);
        m_storage.assign(static_cast<size_t>(m_capacity), fill);
        m_head = 0;
        m_count = 0;
    }

    std::vector<T> m_storage;
    int m_head = 0;
    int m_count = 0;
    int m_capacity = 0;
};

}  // namespace vantle
