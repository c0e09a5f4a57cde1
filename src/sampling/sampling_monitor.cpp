#include "sampling/sampling_monitor.h"

namespace vantle {

SamplingMonitor::SamplingMonitor(const QString& queueLabel, QThread::Priority priority)
    : m_queue(std::make_unique<platform::SerialQueue>(queueLabel, priority)) {}

SamplingMonitor::~SamplingMonitor() { shutDown(); }

void SamplingMonitor::start() {
    stop();
    starting();
    const double seconds = interval();
    onQueue([this] { pass(); });
    const QPointer<SamplingMonitor> weak(this);
    m_timer = platform::TimerSource::start(*m_queue, seconds, [weak] {
        if (weak) weak->pass();
    });
}

void SamplingMonitor::stop() {
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
    stopped();
}

void SamplingMonitor::shutDown() {
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
    m_queue.reset();
}

}  // namespace vantle
