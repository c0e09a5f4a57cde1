#pragma once

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace vantle::platform {

// Work that can wait a little rides on wakeups its thread has anyway: it runs
// just before the thread's event loop goes back to sleep. On a virtual machine
// waking a thread costs more than most of what an idle program does once
// awake, so the small periodic chores share the wakeups sampling causes.

// A repeating timer that fires at the first wakeup of its thread at or after
// each due time, and wakes the thread itself only when none came within
// `slack` of it. Due times keep to the interval's grid, so lateness never adds
// up; periods missed entirely are skipped. Deleting it stops it.
class SharedWakeTimer : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    SharedWakeTimer(std::chrono::milliseconds interval, std::chrono::milliseconds slack, QObject* parent = nullptr);

    // The first due time is one interval from now; a running timer starts over.
    void start();
    void stop();
    bool isActive() const { return m_due.has_value(); }

Q_SIGNALS:
    void timeout();

protected:
    // The clock of the due times (a test's runs slow: every backstop comes early by it).
    virtual Clock::time_point now() const { return Clock::now(); }

private:
    void fireIfDue();
    void armDeadline();

    std::chrono::milliseconds m_interval;
    std::chrono::milliseconds m_slack;
    std::optional<Clock::time_point> m_due;
    QTimer m_deadline;
    QMetaObject::Connection m_onWake;
};

// Chores for one thread that run at its next wakeup, however late that is:
// whoever posts one makes sure the thread wakes in time (with a deadline of
// its own), or does not care. Lives in the thread it serves.
class WakeChores : public QObject {
    Q_OBJECT
public:
    // For the thread `thread` is running (it must run an event loop; a thread
    // not yet started is served once it is). Call on that thread or before
    // it starts.
    explicit WakeChores(QThread* thread);

    // From any thread. Runs on the served thread, not during this call.
    void post(std::function<void()> chore);
    // Runs the chores posted so far, on the served thread.
    void runPosted();

private:
    void attach();

    std::mutex m_mutex;
    std::vector<std::function<void()>> m_chores;
};

// Runs `chore` on the main thread at its next wakeup (see `WakeChores`).
void onMainWhenAwake(std::function<void()> chore);

}  // namespace vantle::platform
