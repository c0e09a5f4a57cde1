#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace vantle::test {

// A timer on the main thread that notes the longest time between two of its
// beats while the event loop runs: a main thread that stops to wait for
// something shows as one long gap. Read it before the test itself waits.
class MainThreadBeat {
public:
    explicit MainThreadBeat(int intervalMs = 20) {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longestGapMs = std::max(m_longestGapMs, now - m_lastMs);
            m_lastMs = now;
        });
        m_timer.start();
    }
    qint64 longestGapMs() const { return std::max(m_longestGapMs, m_clock.elapsed() - m_lastMs); }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_lastMs = 0;
    qint64 m_longestGapMs = 0;
};

}  // namespace vantle::test
