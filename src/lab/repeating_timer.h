#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace vantle {

// A Lab store's repeating timer on the main loop. A child of the store, so it
// never fires after the store is gone; deleting it stops it. It fires on whole
// seconds, so the stores' ticks that fall in one second share one wakeup.
template <typename Store, typename Step>
QTimer* startRepeatingTimer(Store* store, std::chrono::milliseconds interval, Step step) {
    auto* timer = new QTimer(store);
    timer->setTimerType(Qt::VeryCoarseTimer);
    timer->setInterval(interval);
    QObject::connect(timer, &QTimer::timeout, store, step);
    timer->start();
    return timer;
}

}  // namespace vantle
