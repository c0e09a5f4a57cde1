#pragma once

#include "platform/serial_queue.h"
#include "sampling/hand_over.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <memory>
#include <utility>

namespace vantle {

// How every monitor runs. Each owns a serial queue; `start` queues one pass
// at once and times the next ones with a repeating timer on that queue, its
// interval taken from the monitor's policy at that moment. A pass reads its
// readers and the sampling flags only, and hands its result to the main
// thread with `toMain`, where the monitor publishes it: with the clock's
// next beat (`HandOver`), or as the beat when the monitor is the clock.
class SamplingMonitor : public QObject {
    Q_OBJECT

public:
    ~SamplingMonitor() override;

    // One pass now, then one per interval; a running monitor restarts. Main thread.
    void start();
    // Cancels the timer; a pass already queued still runs. Main thread.
    void stop();
    bool isRunning() const { return m_timer != nullptr; }
    // The running timer's interval in seconds; 0 while stopped.
    double timerInterval() const { return m_timer ? m_timer->intervalSeconds() : 0; }
    platform::SerialQueue& queue() { return *m_queue; }

protected:
    explicit SamplingMonitor(const QString& queueLabel, QThread::Priority priority = QThread::LowPriority);

    // The interval policy, in seconds, asked at every start.
    virtual double interval() const = 0;
    // Whether the monitor's passes are the clock the others' results go over with.
    virtual bool isClock() const { return false; }
    // One sampling pass, on the queue.
    virtual void pass() = 0;
    // Around the timer, on the main thread: `starting` after the stop that
    // begins every start and before the first pass is queued; `stopped` at
    // every stop, also of a monitor that was not running.
    virtual void starting() {}
    virtual void stopped() {}

    // Runs `work` on the queue while the monitor exists.
    template <typename Work>
    void onQueue(Work work) {
        m_queue->async([weak = QPointer<SamplingMonitor>(this), work = std::move(work)]() mutable {
            if (weak) work();
        });
    }
    // Runs `apply` on the main thread while the monitor exists, at the
    // clock's next beat; from any thread.
    template <typename Apply>
    void toMain(Apply apply) {
        std::function<void()> run = [weak = QPointer<SamplingMonitor>(this), apply = std::move(apply)]() mutable {
            if (weak) apply();
        };
        if (isClock()) {
            HandOver::beat(std::move(run));
        } else {
            HandOver::join(std::move(run));
        }
    }
    // Cancels the timer and joins the queue. The first step of every
    // monitor's destructor: a pass in flight still uses the readers.
    void shutDown();

private:
    void cancelTimer();

    std::shared_ptr<platform::TimerSource> m_timer;
    std::unique_ptr<platform::SerialQueue> m_queue;
};

}  // namespace vantle
