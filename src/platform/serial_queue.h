#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace vantle::platform {

class WakeChores;

// A named serial queue: one thread with its own event loop. Work posted with
// async() runs in order, one item at a time, on that thread.
class SerialQueue {
public:
    explicit SerialQueue(const QString& label, QThread::Priority priority = QThread::LowPriority);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return m_label; }
    void async(std::function<void()> work);
    // Runs `work` on the queue at its next wakeup, without waking it now (see
    // `WakeChores`); `wakeUp` makes that wakeup come at once.
    void whenAwake(std::function<void()> work);
    void wakeUp();
    void after(int milliseconds, std::function<void()> work);
    // Runs `work` on the queue and waits for it; runs it at once when called on the queue.
    void sync(const std::function<void()>& work);
    bool isCurrent() const;
    // An object that lives on the queue's thread (for timers and queued calls).
    QObject* context() const { return m_context; }

private:
    QString m_label;
    QThread m_thread;
    QObject* m_context;
    WakeChores* m_chores;
};

// A repeating timer whose handler runs on a serial queue. The first fire is one
// interval after start. cancel() may be called from any thread; a handler that
// has not begun by then never runs.
class TimerSource {
public:
    static std::shared_ptr<TimerSource> start(SerialQueue& queue, double intervalSeconds,
                                              std::function<void()> handler);
    ~TimerSource();
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    double intervalSeconds() const { return m_interval; }

private:
    TimerSource(SerialQueue& queue, double intervalSeconds);
    SerialQueue& m_queue;
    double m_interval;
    std::atomic<bool> m_cancelled{false};
    std::shared_ptr<QObject*> m_timer;  // the QTimer, owned by the queue's thread
};

// Queue threads never outlive the application object: when it goes away,
// every queue still alive (shared instances are never destroyed) is asked to
// stop (QThread::isInterruptionRequested) and joined, waiting at most `limit`
// in all; false when a thread was still busy then (it is left to end with the
// process).
inline constexpr int kQuitWaitMs = 2000;
bool stopLiveQueues(std::chrono::milliseconds limit = std::chrono::milliseconds(kQuitWaitMs));

// Runs `work` on the main thread, after what is already queued there.
void onMain(std::function<void()> work);
bool isMainThread();

}  // namespace vantle::platform
