/*
 * Runs work in order on threads with their own event loops, by posting it to an object that lives
 * on each thread. Repeating timers are built on the same posting: a timer is created, fired and
 * deleted on its queue's thread, while other threads touch just an atomic flag. A process-wide set
 * of running threads lets application shutdown stop and join them under one time limit.
 */
#include "platform/serial_queue.h"

#include "platform/wake_sharing.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <cmath>
#include <mutex>
#include <set>

namespace vantle::platform {

namespace {

std::mutex liveQueuesMutex;
std::set<QThread*> liveQueues;

void registerQueue(QThread* thread) {
    static std::once_flag once;
    // Post routines run while QCoreApplication is being destroyed; once_flag keeps this to one
    // registration however many queues are made.
    std::call_once(once, [] { qAddPostRoutine([] { stopLiveQueues(); }); });
    std::lock_guard lock(liveQueuesMutex);
    liveQueues.insert(thread);
}

void unregisterQueue(QThread* thread) {
    std::lock_guard lock(liveQueuesMutex);
    liveQueues.erase(thread);
}

}  // namespace

bool stopLiveQueues(std::chrono::milliseconds limit) {
    std::set<QThread*> threads;
    {
        std::lock_guard lock(liveQueuesMutex);
        // Swapping empties the shared set, so the lock is not held during the waits below and a
        // second call finds nothing left to join.
        threads.swap(liveQueues);
    }
    // Work that looks for the request (the keyring's calls) stops early.
    for (QThread* thread : threads) {
        thread->requestInterruption();
        thread->quit();
    }
    // One deadline for all: work stuck on a service that never answers must not
    // hold up quitting; such a thread is left to end with the process.
    const QDeadlineTimer deadline(limit);
    bool allStopped = true;
    // wait stands before && so that a thread is still joined after an earlier one timed out. With
    // a limit of 2000 ms, a first thread that takes 1500 ms leaves 500 ms for all the others.
    for (QThread* thread : threads) allStopped = thread->wait(deadline) && allStopped;
    return allStopped;
}

SerialQueue::SerialQueue(const QString& label, QThread::Priority priority)
    : m_label(label), m_context(new QObject), m_chores(new WakeChores(&m_thread)) {
    m_thread.setObjectName(label);
    m_context->moveToThread(&m_thread);
    m_chores->setParent(m_context);
    // The deferred delete is carried out on the ending thread, so the context and its children,
    // timers among them, are freed where they live.
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start(priority);
    registerQueue(&m_thread);
}

SerialQueue::~SerialQueue() {
    // Taken out first, so that a later stopLiveQueues does not reach for a thread object that is
    // gone.
    unregisterQueue(&m_thread);
    m_thread.quit();
    m_thread.wait();
}

void SerialQueue::async(std::function<void()> work) {
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

void SerialQueue::whenAwake(std::function<void()> work) { m_chores->post(std::move(work)); }

void SerialQueue::wakeUp() { QMetaObject::invokeMethod(m_chores, &WakeChores::runPosted, Qt::QueuedConnection); }

void SerialQueue::after(int milliseconds, std::function<void()> work) {
    // The timer has to be created on the queue's thread, whose event loop drives it. The delay
    // therefore counts from when this item runs: 50 ms asked for behind 200 ms of work fires after
    // about 250 ms.
    async([this, milliseconds, work = std::move(work)]() mutable {
        QTimer::singleShot(milliseconds, m_context, std::move(work));
    });
}

void SerialQueue::sync(const std::function<void()>& work) {
    // A blocking queued call to the current thread would deadlock. Running in place means the work
    // overtakes what is already queued.
    if (isCurrent()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
}

bool SerialQueue::isCurrent() const { return QThread::currentThread() == &m_thread; }

TimerSource::TimerSource(SerialQueue& queue, double intervalSeconds)
    : m_queue(queue), m_interval(intervalSeconds), m_timer(std::make_shared<QObject*>(nullptr)) {}

std::shared_ptr<TimerSource> TimerSource::start(SerialQueue& queue, double intervalSeconds,
                                                std::function<void()> handler) {
    std::shared_ptr<TimerSource> source(new TimerSource(queue, intervalSeconds));
    // Rounds to whole milliseconds, at least 1: 0.0166 s gives 17, and 0.0004 s would give 0,
    // which makes a QTimer fire on every turn of the loop.
    const int ms = std::max(1, static_cast<int>(std::lround(intervalSeconds * 1000.0)));
    std::weak_ptr<TimerSource> weak = source;
    auto slot = source->m_timer;
    // Holds the source weakly, so dropping the last shared_ptr cancels the timer instead of the
    // queue keeping it alive.
    queue.async([weak, slot, ms, handler = std::move(handler), context = queue.context()] {
        auto self = weak.lock();
        if (!self || self->isCancelled()) return;
        auto* timer = new QTimer(context);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(ms);
        QObject::connect(timer, &QTimer::timeout, timer, [weak, handler] {
            auto owner = weak.lock();
            if (owner && !owner->isCancelled()) handler();
        });
        *slot = timer;
        timer->start();
    });
    return source;
}

TimerSource::~TimerSource() { cancel(); }

void TimerSource::cancel() {
    // Lets only the first caller through; the destructor calls cancel again after an explicit one.
    if (m_cancelled.exchange(true)) return;
    // The timer belongs to the queue's thread; it is stopped and freed there.
    auto slot = m_timer;
    // Captures the slot and not the source, which may be gone by then. Queue order puts this after
    // the item that creates the timer; if that item made none, the slot is null and delete does
    // nothing. Queuing also lets a handler cancel its own source without deleting the timer while
    // it is firing.
    m_queue.async([slot] {
        delete *slot;
        *slot = nullptr;
    });
}

// Queued even when called on the main thread, so the work does not run inside the caller.
void onMain(std::function<void()> work) {
    // Without an application there is no main loop to run it.
    if (auto* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

bool isMainThread() {
    auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace vantle::platform
