/*
 * Sends D-Bus calls with a bound on the wait, even when the bus itself does not respond. A BusLink
 * per bus probes and connects once on its own queue and remembers the result; send and
 * whenConnected are told of it through an event on the context's thread, while wait and waitAll
 * block for it. Each message ends in a real reply or a made-up error reply, except that send gives
 * no answer once its context is destroyed.
 */
#include "platform/service_call.h"

#include "platform/bus_probe.h"
#include "platform/serial_queue.h"

#include <QDBusPendingCallWatcher>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vantle::platform {

namespace {

using Settled = std::function<void(std::optional<QDBusConnection>)>;

// One bus: connected once, on its own thread; whoever came meanwhile waits
// without blocking and hears of it on its own thread.
class BusLink {
public:
    explicit BusLink(ServiceBus bus) : m_bus(bus) {}

    // `settled` runs on `context`'s thread once the connection is made or
    // known to be out of reach.
    void whenSettled(QObject* context, Settled settled) {
        std::unique_lock lock(m_mutex);
        if (m_state == State::connecting || m_state == State::idle) {
            // A QPointer checked on the bus's thread could let a context die
            // between the check and the post: its own destruction takes it
            // out of the list instead, under the lock the post is made under.
            auto gone = QObject::connect(context, &QObject::destroyed, [this, context] { forget(context); });
            // Added under the same lock that connect takes to settle the state, so a waiter is
            // either in the list when it is emptied or sees the final state above.
            m_waiting.push_back({context, std::move(settled), gone});
            startLocked();
            return;
        }
        const bool connected = m_state == State::connected;
        // A settled state does not change again, so the copied result stays valid without the
        // lock.
        lock.unlock();
        deliver(context, std::move(settled), connected);
    }

    // Blocks until settled or until `deadline`; whether connected.
    bool waitUntil(std::chrono::steady_clock::time_point deadline) {
        // Must not be called on the bus's own queue: connect needs that thread and would not get
        // its turn before the deadline. False covers both an unreachable bus and one still
        // connecting when time ran out.
        std::unique_lock lock(m_mutex);
        startLocked();
        m_settledChanged.wait_until(lock, deadline,
                                    [this] { return m_state == State::connected || m_state == State::unreachable; });
        return m_state == State::connected;
    }

    // The first use of a shared bus connection opens it and may block. That happens in connect, on
    // the bus's queue; other callers come here only after the state is connected.
    QDBusConnection connection() const {
        return m_bus == ServiceBus::system ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
    }

private:
    enum class State { idle, connecting, connected, unreachable };

    void startLocked() {
        // Needs m_mutex held. The state never returns to idle, so the connection is tried once per
        // process and an unreachable bus stays so.
        if (m_state != State::idle) return;
        m_state = State::connecting;
        queue().async([this] { connect(); });
    }

    SerialQueue& queue() {
        // Never destroyed: a daemon's late answer may still reach it at quit.
        static SerialQueue* system = new SerialQueue(QStringLiteral("kelvas.bus.system"));
        static SerialQueue* session = new SerialQueue(QStringLiteral("kelvas.bus.session"));
        return m_bus == ServiceBus::system ? *system : *session;
    }

    void connect() {
        const std::optional<QString> address = m_bus == ServiceBus::system ? BusProbe::systemAddress()
                                                                           : BusProbe::sessionAddress();
        const BusProbe::Verdict verdict = address ? BusProbe::probe(*address,
                                                                    std::chrono::milliseconds(ServiceCall::kTimeoutMs))
                                                  : BusProbe::Verdict::unprobed;
        // A silent bus skips connection(), which could hang on it. An unprobed one is still tried,
        // as nothing speaks against it.
        const bool connected = verdict != BusProbe::Verdict::silent && connection().isConnected();
        {
            const std::lock_guard lock(m_mutex);
            m_state = connected ? State::connected : State::unreachable;
            // Queued before the guard goes: until then the context's
            // destruction waits in forget() and takes what was queued to it
            // along; once the guard is gone it may end at any moment.
            for (Waiter& waiter : m_waiting) {
                // This only posts an event, so no callback runs while the lock is held.
                deliver(waiter.context, std::move(waiter.settled), connected);
                QObject::disconnect(waiter.gone);
            }
            m_waiting.clear();
        }
        // Wakes the threads blocked in waitUntil; those waiting with a context were served by the
        // loop above.
        m_settledChanged.notify_all();
        if (!connected) qWarning("bus: the %s bus does not answer; its services count as absent", name());
    }

    void forget(QObject* context) {
        const std::lock_guard lock(m_mutex);
        // One context can wait several times, so all of its entries go.
        std::erase_if(m_waiting, [context](const Waiter& waiter) { return waiter.context == context; });
    }

    // Qt drops the posted event if the context is destroyed first. The lambda keeps a pointer to
    // this link, which holds because link() never frees its two objects.
    void deliver(QObject* context, Settled settled, bool connected) const {
        QMetaObject::invokeMethod(
            context,
            [this, settled = std::move(settled), connected] {
                settled(connected ? std::optional(connection()) : std::nullopt);
            },
            Qt::QueuedConnection);
    }

    const char* name() const { return m_bus == ServiceBus::system ? "system" : "session"; }

    const ServiceBus m_bus;
    std::mutex m_mutex;
    std::condition_variable m_settledChanged;
    State m_state = State::idle;
    // The context is a bare pointer, valid because its destruction removes the entry through
    // forget before the object is gone.
    struct Waiter {
        QObject* context;
        Settled settled;
        QMetaObject::Connection gone;
    };
    std::vector<Waiter> m_waiting;
};

BusLink& link(ServiceBus bus) {
    static BusLink* system = new BusLink(ServiceBus::system);
    static BusLink* session = new BusLink(ServiceBus::session);
    return bus == ServiceBus::system ? *system : *session;
}

// NoReply keeps a slow service apart from a missing bus, which noBus reports as NoServer.
QDBusMessage noAnswer(const QDBusMessage& message) {
    return message.createErrorReply(
        QDBusError::NoReply,
        QStringLiteral("%1 did not answer within %2 ms").arg(message.service()).arg(ServiceCall::kTimeoutMs));
}

QDBusMessage noBus(const QDBusMessage& message) {
    return message.createErrorReply(QDBusError::NoServer,
                                    QStringLiteral("the bus of %1 does not answer").arg(message.service()));
}

}  // namespace

void ServiceCall::send(ServiceBus bus, const QDBusMessage& message, QObject* context, Answer answer) {
    // Answered once: by the service, by the bus's absence, or by the deadline.
    auto pending = std::make_shared<Answer>(std::move(answer));
    // The timer, the missing bus and the reply all come through here on the context's thread, so
    // no lock is needed. The stored answer is emptied before it is called, which makes a later
    // arrival find null and stop.
    auto deliver = [pending](const QDBusMessage& reply) {
        if (!*pending) return;
        const Answer answer = std::exchange(*pending, nullptr);
        answer(reply);
    };
    // A timer belongs to the thread that creates it, so it is set up on the context's thread,
    // which must run an event loop. It is started apart from the connection so that the time spent
    // connecting counts too.
    QMetaObject::invokeMethod(
        context,
        [context, deliver, message] {
            QTimer::singleShot(kTimeoutMs, context, [deliver, message] { deliver(noAnswer(message)); });
        },
        Qt::QueuedConnection);
    link(bus).whenSettled(context, [context, deliver, message](std::optional<QDBusConnection> connection) {
        if (!connection) {
            deliver(noBus(message));
            return;
        }
        // The call gets the full timeout again: if connecting took 400 ms, it could end 400 ms
        // after the timer above. The timer then answers first and the late reply is dropped.
        auto* call = new QDBusPendingCallWatcher(connection->asyncCall(message, kTimeoutMs));
        QObject::connect(call, &QDBusPendingCallWatcher::finished, context,
                         [deliver, call] { deliver(call->reply()); });
        // The watcher has no parent and is its own receiver here, so it is freed even if the
        // context is gone by then.
        QObject::connect(call, &QDBusPendingCallWatcher::finished, call, &QObject::deleteLater);
    });
}

QDBusMessage ServiceCall::wait(ServiceBus bus, const QDBusMessage& message) {
    // waitAll returns one answer per message on each of its paths, so the first element exists.
    return waitAll(bus, {message}).constFirst();
}

QList<QDBusMessage> ServiceCall::waitAll(ServiceBus bus, const QList<QDBusMessage>& messages) {
    // One deadline covers connecting and all the calls together, not each in turn.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    BusLink& busLink = link(bus);
    QList<QDBusMessage> answers;
    answers.reserve(messages.size());
    if (!busLink.waitUntil(deadline)) {
        for (const QDBusMessage& message : messages) answers.append(noBus(message));
        return answers;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                            std::chrono::steady_clock::now());
    // The cast cuts to whole milliseconds, so 0.6 ms left counts as none. A negative value must
    // not reach asyncCall, where -1 selects the default timeout.
    if (left.count() <= 0) {
        for (const QDBusMessage& message : messages) answers.append(noAnswer(message));
        return answers;
    }
    const QDBusConnection connection = busLink.connection();
    std::vector<QDBusPendingCall> calls;
    calls.reserve(size_t(messages.size()));
    // All calls go out before the first wait, so three services that each need 100 ms cost about
    // 100 ms and not 300.
    for (const QDBusMessage& message : messages) calls.push_back(connection.asyncCall(message, int(left.count())));
    for (QDBusPendingCall& call : calls) {
        call.waitForFinished();
        // Answers keep the order of the messages, so callers can match them by index; a failed
        // call adds its error reply.
        answers.append(call.reply());
    }
    return answers;
}

void ServiceCall::whenConnected(ServiceBus bus, QObject* context, std::function<void(QDBusConnection)> ready) {
    link(bus).whenSettled(context, [ready = std::move(ready)](std::optional<QDBusConnection> connection) {
        // On an unreachable bus ready is never called, and the caller gets no notice of it.
        if (connection) ready(*connection);
    });
}

}  // namespace vantle::platform
