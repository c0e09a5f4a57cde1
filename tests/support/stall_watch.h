#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace vantle::test {

// How long the main loop went without running, at most, while it lives.
class StallWatch {
public:
    StallWatch() {
        m_since.start();
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_tick.start(20);
    }
    qint64 longestMs() const { return m_longest; }

private:
    QElapsedTimer m_since;
    QTimer m_tick;
    qint64 m_longest = 0;
};

}  // namespace vantle::test
