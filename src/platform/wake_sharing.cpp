#include "platform/wake_sharing.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace vantle::platform {

namespace {

std::chrono::milliseconds untilCeil(SharedWakeTimer::Clock::time_point when, SharedWakeTimer::Clock::time_point now) {
    if (when <= now) return std::chrono::milliseconds(0);
    return std::chrono::ceil<std::chrono::milliseconds>(when - now);
}

}  // namespace

SharedWakeTimer::SharedWakeTimer(std::chrono::milliseconds interval, std::chrono::milliseconds slack, QObject* parent)
    : QObject(parent), m_interval(std::max(interval, std::chrono::milliseconds(1))), m_slack(slack), m_deadline(this) {
    m_deadline.setSingleShot(true);
    // Precise: a coarse timer may fire 5 % early or late, and the slack
    // already lets the tick wait.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &SharedWakeTimer::fireIfDue);
}

void SharedWakeTimer::start() {
    stop();
    m_due = now() + m_interval;
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        m_onWake = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &SharedWakeTimer::fireIfDue,
                           Qt::DirectConnection);
    }
    armDeadline();
}

void SharedWakeTimer::stop() {
    disconnect(m_onWake);
    m_deadline.stop();
    m_due.reset();
}

void SharedWakeTimer::fireIfDue() {
    if (!m_due) return;
    const Clock::time_point at = now();
    if (at < *m_due) {
        // A backstop that came early (by our clock) is armed again: left
        // unarmed, the next tick would wait for some unrelated wakeup.
        if (!m_deadline.isActive()) armDeadline();
        return;
    }
    while (*m_due <= at) *m_due += m_interval;
    armDeadline();
    Q_EMIT timeout();
}

void SharedWakeTimer::armDeadline() { m_deadline.start(untilCeil(*m_due + m_slack, now())); }

WakeChores::WakeChores(QThread* thread) {
    moveToThread(thread);
    // The thread's dispatcher may not exist yet; this runs once it does.
    QMetaObject::invokeMethod(this, &WakeChores::attach, Qt::QueuedConnection);
}

void WakeChores::attach() {
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &WakeChores::runPosted,
                Qt::DirectConnection);
    }
    runPosted();
}

void WakeChores::post(std::function<void()> chore) {
    std::lock_guard lock(m_mutex);
    m_chores.push_back(std::move(chore));
}

void WakeChores::runPosted() {
    std::vector<std::function<void()>> chores;
    {
        std::lock_guard lock(m_mutex);
        if (m_chores.empty()) return;
        chores.swap(m_chores);
    }
    for (const auto& chore : chores) chore();
}

void onMainWhenAwake(std::function<void()> chore) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    // Kept for the life of the process, like the main loop it serves.
    static WakeChores* mainChores = new WakeChores(app->thread());
    mainChores->post(std::move(chore));
}

}  // namespace vantle::platform
