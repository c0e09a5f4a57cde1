#pragma once

#include "platform/wake_sharing.h"

#include <QObject>

#include <algorithm>
#include <chrono>

namespace vantle {

// A Lab store's repeating timer on the main loop. A child of the store, so it
// never fires after the store is gone; deleting it stops it. A tick may come
// up to `kLabTickSlack` (at most half its interval) late, to share a wakeup
// the main thread has anyway: it has one for every sample of the CPU monitor.
inline constexpr std::chrono::milliseconds kLabTickSlack{1500};

template <typename Store, typename Step>
platform::SharedWakeTimer* startRepeatingTimer(Store* store, std::chrono::milliseconds interval, Step step) {
    auto* timer = new platform::SharedWakeTimer(interval, std::min(kLabTickSlack, interval / 2), store);
    QObject::connect(timer, &platform::SharedWakeTimer::timeout, store, step);
    timer->start();
    return timer;
}

}  // namespace vantle
