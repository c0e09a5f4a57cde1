#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <functional>

namespace vantle::test {

// Runs the main event loop until `done` holds or the time is up; returns `done()`.
// The default deadline is generous: it costs nothing when `done` comes true,
// and a loaded machine or a sanitizer build may be many times slower.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs the main event loop until everything queued to the main thread before
// this call has run (a publication handed over by a monitor's queue, say).
inline bool drainMainThread(int timeoutMs = 10000) {
    bool reached = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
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
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

}  // namespace vantle::test
