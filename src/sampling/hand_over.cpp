/*
 * Gathers results in one shared list while a clock is counted and moves the whole list to the main
 * thread as a single event, in the order the results arrived.
 */
#include "sampling/hand_over.h"

#include "platform/serial_queue.h"

#include <mutex>
#include <vector>

namespace vantle::HandOver {

namespace {

std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}
// Guarded by lock().
std::vector<std::function<void()>>& waiting() {
    static std::vector<std::function<void()>> results;
    return results;
}
int& clocks() {
    static int running = 0;
    return running;
}

void post(std::vector<std::function<void()>> batch) {
    if (batch.empty()) return;
    platform::onMain([batch = std::move(batch)] {
        for (const std::function<void()>& apply : batch) apply();
    });
}

}  // namespace

void join(std::function<void()> apply) {
    {
        // Checking the count and appending happen under one lock; otherwise the last clock could
        // stop in between and leave this result waiting with nothing to send it.
        std::lock_guard guard(lock());
        if (clocks() > 0) {
            waiting().push_back(std::move(apply));
            return;
        }
    }
    platform::onMain(std::move(apply));
}

void beat(std::function<void()> apply) {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard guard(lock());
        // The list is taken under the lock but posted after its release, so other threads can join
        // meanwhile.
        batch.swap(waiting());
    }
    batch.push_back(std::move(apply));
    post(std::move(batch));
}

void clockStarted() {
    std::lock_guard guard(lock());
    ++clocks();
}

void clockStopped() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard guard(lock());
        if (clocks() > 0) --clocks();
        if (clocks() == 0) batch.swap(waiting());
    }
    post(std::move(batch));
}

}  // namespace vantle::HandOver
