#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

namespace vantle::platform {

class ServiceSignalGate;

// Whether the desktop's StatusNotifierWatcher is on the session bus with a
// host that draws items: asked at once, and again whenever the watcher's name
// changes hands or the watcher tells of a host that came or went. Asking never
// waits (ServiceCall). What the watcher says on its own, and each time it is
// asked again, goes through a `ServiceSignalGate`: a watcher that comes and goes
// a hundred times a second is heard, and asked, once per pause, and one that
// keeps refusing the item is asked ever less often. A watcher that does not
// answer in time is asked again after a pause. Main thread only.
class StatusNotifierHostWatch : public QObject {
    Q_OBJECT
public:
    enum class Host {
        // A watcher with a host, or a watcher that cannot tell (taken at its word).
        drawsItems,
        // No watcher, or one without a host; the bus answered, or there is no bus at all.
        none,
        // The bus or the watcher did not answer in time: nothing else may wait on them.
        unknown,
    };
    Q_ENUM(Host)

    explicit StatusNotifierHostWatch(QObject* parent = nullptr);

    // The session bus, once connected: where an item is exported.
    const std::optional<QDBusConnection>& connection() const { return m_bus; }
    // Asks again after a pause: what was heard may no longer hold.
    void askAgain() { onChange(); }
    // The pause under way; 0 while listening.
    int pauseMs() const;

Q_SIGNALS:
    // After each answer (the newest question's only). `watcher` is the unique
    // name of the watcher that answered, empty unless it draws items.
    void answered(StatusNotifierHostWatch::Host host, const QString& watcher);

private Q_SLOTS:
    void onChange();

private:
    void onConnected(QDBusConnection bus);
    void listen(bool on);
    void ask();
    static Host hostIn(const QDBusMessage& reply);

    std::optional<QDBusConnection> m_bus;
    QDBusServiceWatcher* m_ownerWatch = nullptr;
    ServiceSignalGate* m_gate = nullptr;
    bool m_listening = false;
    int m_asked = 0;
};

}  // namespace vantle::platform
