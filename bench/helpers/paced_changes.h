#pragma once

// Runs a change about RATE times a second, catching up on every tick however
// late it comes, and prints "sent N" (the changes so far) once a second.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace vantle::bench {

class PacedChanges {
public:
    // `change` is given the number of the change, from 0.
    PacedChanges(qint64 ratePerSecond, std::function<void(qint64)> change)
        : m_rate(ratePerSecond), m_change(std::move(change)) {
        m_clock.start();
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 due = m_clock.elapsed() * m_rate / 1000;
            while (m_sent < due) {
                m_change(m_sent++);
                report();
            }
            report();
        });
        m_tick.start(1);
    }
    PacedChanges(const PacedChanges&) = delete;
    PacedChanges& operator=(const PacedChanges&) = delete;

private:
    // Also from inside a catch-up, which may last long when a change waits
    // for the bus (a recipient that does not keep up).
    void report() {
        if (m_clock.elapsed() < m_reported + 1000) return;
        m_reported += 1000;
        std::printf("sent %lld\n", static_cast<long long>(m_sent));
        std::fflush(stdout);
    }

    const qint64 m_rate;
    const std::function<void(qint64)> m_change;
    QElapsedTimer m_clock;
    qint64 m_sent = 0;
    qint64 m_reported = 0;
    QTimer m_tick;
};

}  // namespace vantle::bench
