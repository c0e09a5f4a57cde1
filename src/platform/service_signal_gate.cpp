/*
 * Thins out what a chatty service says: admit() lets one change through, unhooks the service and
 * sets a timer that hooks it up again and asks for its state.
 */
#include "platform/service_signal_gate.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace vantle::platform {

ServiceSignalGate::ServiceSignalGate(std::function<void(bool)> listen, std::function<void()> catchUp, QObject* parent)
    : QObject(parent), m_listen(std::move(listen)), m_catchUp(std::move(catchUp)) {}

void ServiceSignalGate::start() {
    m_listen(true);
    m_catchUp();
}

bool ServiceSignalGate::admit() {
    // Signals already on their way when the pause began still come: dropped.
    if (m_paused) return false;
    m_paused = true;
    // Compared with the pause just past, so this must come before m_pauseMs is replaced: a change
    // 1500 ms after a 2000 ms pause makes the next one 4000.
    const bool stillFlooding = m_listening.isValid() && m_listening.elapsed() < m_pauseMs;
    m_pauseMs = nextPauseMs(m_pauseMs, stillFlooding);
    m_listen(false);
    QTimer::singleShot(m_pauseMs, this, [this] {
        m_paused = false;
        m_listen(true);
        m_listening.start();
        m_catchUp();
    });
    return true;
}

int ServiceSignalGate::nextPauseMs(int pauseMs, bool stillFlooding) {
    return stillFlooding ? std::min(pauseMs * 2, kLongestPauseMs) : kPauseMs;
}

}  // namespace vantle::platform
