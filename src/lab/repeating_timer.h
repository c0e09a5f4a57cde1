#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <type_traits>

namespace vantle {

// How long from `now` until the next multiple of `interval` on the monotonic
// clock that is more than a twentieth of it away: a coarse timer may fire that
// much early, and must not fire again at once.
inline std::chrono::milliseconds untilNextMultiple(std::chrono::milliseconds interval,
                                                   std::chrono::steady_clock::time_point now) {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    return ((sinceEpoch + interval / 20) / interval + 1) * interval - sinceEpoch;
}

// A Lab store's repeating timer on the main loop. It fires on the multiples of
// its period on the monotonic clock, so stores whose periods share a multiple
// wake the idle program once between them, not once each. A child of the
// store, so it never fires after the store is gone; deleting it stops it.
template <typename Store, typename Step>
QTimer* startRepeatingTimer(Store* store, std::chrono::milliseconds interval, Step step) {
    auto* timer = new QTimer(store);
    timer->setSingleShot(true);
    const auto arm = [timer, interval] { timer->start(untilNextMultiple(interval, std::chrono::steady_clock::now())); };
    QObject::connect(timer, &QTimer::timeout, store, [store, step, arm] {
        arm();
        if constexpr (std::is_invocable_v<Step, Store*>) {
            std::invoke(step, store);
        } else {
            Q_UNUSED(store);
            step();
        }
    });
    arm();
    return timer;
}

}  // namespace vantle
