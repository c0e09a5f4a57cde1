/*
 * Creates the low-priority queue and the precise main-loop timer that drive sampling.
 */
#include "sampling/monitor_queue.h"

#include <cmath>

namespace vantle {

std::unique_ptr<platform::SerialQueue> makeMonitorQueue(const QString& label) {
    return std::make_unique<platform::SerialQueue>(label, QThread::LowPriority);
}

std::unique_ptr<QTimer> startMainLoopTimer(QObject* owner, double intervalSeconds,
                                           std::function<void()> fired) {
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    // Rounded to whole milliseconds, at least 1, because a QTimer at 0 fires on every turn of the
    // event loop.
    timer->setInterval(std::max(1, static_cast<int>(std::lround(intervalSeconds * 1000.0))));
    // With owner as context, the callback is disconnected when owner is destroyed.
    QObject::connect(timer.get(), &QTimer::timeout, owner, std::move(fired));
    timer->start();
    return timer;
}

}  // namespace vantle
