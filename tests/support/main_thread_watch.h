#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace vantle::test {

// How long the main thread went at most without turning its event loop,
// while this lives and the test spins it: a timer due every 20 ms notes the
// longest time between its firings.
class MainThreadWatch {
public:
    MainThreadWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longestMs = std::max(m_longestMs, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestGapMs() const { return std::max(m_longestMs, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestMs = 0;
};

}  // namespace vantle::test
