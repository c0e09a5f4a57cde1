/*
 * Runs a repeating pass on a private serial queue, and pairs the timer's start and cancel with the
 * clock notices given to HandOver.
 */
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
    if (isClock()) HandOver::clockStarted();
}

void SamplingMonitor::cancelTimer() {
    if (!m_timer) return;
    m_timer->cancel();
    m_timer.reset();
    if (isClock()) HandOver::clockStopped();
}

void SamplingMonitor::stop() {
    cancelTimer();
    stopped();
}

void SamplingMonitor::shutDown() {
    // The timer goes first because it fires on the queue. A second call finds both gone and does
    // nothing, so the base destructor may repeat it.
    cancelTimer();
    m_queue.reset();
}

}  // namespace vantle
