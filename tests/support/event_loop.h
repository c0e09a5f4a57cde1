#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>

namespace vantle::test {

// Runs the main event loop until `done` holds or the time is up; returns `done()`.
// The default deadline is generous: it costs nothing when `done` comes true,
// and a loaded machine or a sanitizer build may be many times slower.
// Between looks it sleeps in the event loop: an event wakes it at once, and a
// condition no event announces (another thread's, another process's) is
// looked at again within kLookAgainMs. Polling instead keeps a core busy for
// as long as a test waits.
inline constexpr int kLookAgainMs = 2;

inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    QTimer lookAgain;
    lookAgain.setSingleShot(true);
    lookAgain.setTimerType(Qt::PreciseTimer);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        lookAgain.start(kLookAgainMs);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the main event loop until everything queued to the main thread before
// this call has run (a publication handed over by a monitor's queue, say).
inline bool drainMainThread(int timeoutMs = 10000) {
    bool reached = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    return spinUntil([&reached] { return reached; }, timeoutMs);
}

// Runs the main event loop until every main-thread timer that falls due within
// `milliseconds` from now has fired: timers fire in the order they fall due,
// so one started now for that long (plus the 5 % a coarse timer may slip)
// fires after them, however late the loop gets to it.
inline bool spinPastTimersDueWithin(int milliseconds, int timeoutMs = 10000) {
    QObject context;
    bool passed = false;
    QTimer::singleShot(milliseconds + milliseconds / 20 + 1, Qt::PreciseTimer, &context, [&passed] { passed = true; });
    return spinUntil([&passed] { return passed; }, milliseconds + timeoutMs);
}

// Runs the main event loop for a while, delivering queued main-thread work.
inline void spinFor(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    spinUntil([&deadline] { return deadline.hasExpired(); }, milliseconds + 1000);
}

}  // namespace vantle::test
