#pragma once

#include <functional>

namespace vantle {

// How the monitors' passes reach the main thread: together, on one clock.
// The CPU monitor samples at the shortest interval and always runs, so its
// pass is the clock: every other monitor's result waits for its next beat
// and goes over with it, as one event, so the main thread wakes once per
// beat however many monitors were due (and views and the menu bar follow
// that one wake-up). While no clock runs a result goes over at once. Any
// thread.
namespace HandOver {

// A monitor's result: applied on the main thread at the clock's next beat.
void join(std::function<void()> apply);
// The clock's own result: posted to the main thread now, after every result
// that waits.
void beat(std::function<void()> apply);
// A clock starts or stops running; a result that waits when the last one
// stops goes over at once.
void clockStarted();
void clockStopped();

}  // namespace HandOver

}  // namespace vantle
