#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <functional>

namespace vantle::platform {

enum class ServiceBus { system, session };

// The one way the program talks to a D-Bus service. No thread but a bus's own
// ("kelvas.bus.system", "kelvas.bus.session") ever waits for its connection:
// that thread first checks the daemon answers at all (`BusProbe`), then lets
// Qt connect, and hands the connection to whoever waited for it. Every call
// is answered within kTimeoutMs, by the service or by an error.
class ServiceCall {
public:
    ServiceCall() = delete;

    // The one limit on a call (connection included): a service that has not
    // answered by then counts as absent, and the caller shows its fallback.
    static constexpr int kTimeoutMs = 2000;

    using Answer = std::function<void(const QDBusMessage&)>;
    // Sends `message` without waiting; `answer` runs once on `context`'s
    // thread, later, while `context` lives: with the reply, or with an error
    // (no bus, no answer within kTimeoutMs).
    static void send(ServiceBus bus, const QDBusMessage& message, QObject* context, Answer answer);

    // For a thread that may wait (a monitor's queue, never the main thread):
    // the reply, or an error, within kTimeoutMs in all.
    static QDBusMessage wait(ServiceBus bus, const QDBusMessage& message);
    // The same for calls sent together: a silent service holds them all for
    // one kTimeoutMs, not one each. The answers in the order of `messages`.
    static QList<QDBusMessage> waitAll(ServiceBus bus, const QList<QDBusMessage>& messages);

    // Runs `ready` on `context`'s thread with the connection once it is made
    // (queued, also when it already is); never when the bus cannot be reached.
    // For what needs the connection itself: signals, watchers, objects.
    static void whenConnected(ServiceBus bus, QObject* context, std::function<void(QDBusConnection)> ready);
};

}  // namespace vantle::platform
