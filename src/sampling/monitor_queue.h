#pragma once

#include "platform/serial_queue.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace vantle {

// The serial utility-priority queue a monitor samples on.
std::unique_ptr<platform::SerialQueue> makeMonitorQueue(const QString& label);

// Hands one pass to the monitor's queue if the monitor still exists; the pass
// checks again on the queue, so a monitor destroyed meanwhile is never touched.
template <typename Monitor>
void hopToMonitorQueue(const QPointer<Monitor>& weak, void (Monitor::*pass)()) {
    if (!weak) return;
    weak->queue().async([weak, pass] {
        if (Monitor* monitor = weak.data()) (monitor->*pass)();
    });
}

// A repeating timer on the main event loop, owned by `owner`; its first fire is
// one interval away.
std::unique_ptr<QTimer> startMainLoopTimer(QObject* owner, double intervalSeconds,
                                           std::function<void()> fired);

}  // namespace vantle
