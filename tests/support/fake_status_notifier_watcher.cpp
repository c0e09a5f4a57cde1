/*
 * Serves a status notifier watcher from a worker thread and records who registers with it. D-Bus
 * calls reach WatcherService on that thread, which passes the names to its owner; the test reads
 * them back from its own thread, so both lists are guarded by a mutex. Setup, teardown and name
 * changes are all posted to the service's thread. The constructor and destructor wait for their
 * part to finish, while flap returns at once.
 */
#include "support/fake_status_notifier_watcher.h"

#include <QDBusConnection>
#include <QMutexLocker>
#include <QObject>
#include <QTimer>

namespace vantle::test {

// The object exported on the bus; it keeps no state and asks its owner for the lists. Only the
// scriptable slots and signals and the properties are exported.
class WatcherService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit WatcherService(FakeStatusNotifierWatcher* owner) : m_owner(owner) {}
    QStringList registeredItems() const { return m_owner->registeredItems(); }
    bool isHostRegistered() const { return !m_owner->registeredHosts().isEmpty(); }
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service) {
        // Recorded before the signal goes out, so a listener that reacts by reading the property
        // finds the new item in it.
        m_owner->recordItem(service);
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString& service) {
        m_owner->recordHost(service);
        Q_EMIT StatusNotifierHostRegistered();
    }

Q_SIGNALS:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString& service);
    Q_SCRIPTABLE void StatusNotifierHostRegistered();

private:
    FakeStatusNotifierWatcher* m_owner;
};

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher() {
    static std::atomic<int> instances{0};
    m_connectionName = QStringLiteral("fake-status-notifier-watcher-%1").arg(++instances);
    m_thread.setObjectName(m_connectionName);
    m_thread.start();
    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread.
    auto* service = new WatcherService(this);
    service->moveToThread(&m_thread);
    m_service = service;
    // Blocks until the lambda has run, so m_running is settled when the constructor returns. The
    // thread must already be running, or this would wait forever.
    QMetaObject::invokeMethod(
        service,
        [this, service] {
            QDBusConnection bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                                m_connectionName);
            m_running = bus.isConnected() &&
                        bus.registerObject(
                            "/StatusNotifierWatcher", service,
                            QDBusConnection::ExportScriptableContents | QDBusConnection::ExportAllProperties) &&
                        bus.registerService("org.kde.StatusNotifierWatcher");
        },
        Qt::BlockingQueuedConnection);
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher() {
    // The service is deleted on the thread it lives on, together with any flap timer it still
    // owns, before the event loop is told to quit.
    QMetaObject::invokeMethod(
        m_service,
        [this] {
            QDBusConnection bus(m_connectionName);
            bus.unregisterService("org.kde.StatusNotifierWatcher");
            bus.unregisterObject("/StatusNotifierWatcher");
            QDBusConnection::disconnectFromBus(m_connectionName);
            delete m_service;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void FakeStatusNotifierWatcher::flap(int changes, int intervalMs) {
    // Set before the work is posted, so isFlapping() is true as soon as flap returns.
    m_changesLeft = changes;
    QMetaObject::invokeMethod(m_service, [this, intervalMs] {
        auto* pace = new QTimer(m_service);
        pace->setTimerType(Qt::PreciseTimer);
        QObject::connect(pace, &QTimer::timeout, m_service, [this, pace, holds = true]() mutable {
            QDBusConnection bus(m_connectionName);
            const QString name = QStringLiteral("org.kde.StatusNotifierWatcher");
            // Each tick does the opposite of the last successful one: with 4 changes it releases,
            // takes, releases and takes the name. A failed change leaves `holds` as it was, so the
            // next tick tries the same step again, but the tick still counts.
            holds = holds ? !bus.unregisterService(name) : bus.registerService(name);
            // Deleted later, not here, because this lambda belongs to the timer's own connection
            // and is still running.
            if (--m_changesLeft == 0) pace->deleteLater();
        });
        pace->start(intervalMs);
    });
}

QStringList FakeStatusNotifierWatcher::registeredItems() const {
    // The service's thread may be appending at this moment, so the copy is made under the lock.
    QMutexLocker lock(&m_mutex);
    return m_items;
}

QStringList FakeStatusNotifierWatcher::registeredHosts() const {
    QMutexLocker lock(&m_mutex);
    return m_hosts;
}

void FakeStatusNotifierWatcher::recordItem(const QString& service) {
    QMutexLocker lock(&m_mutex);
    m_items.append(service);
}

void FakeStatusNotifierWatcher::recordHost(const QString& service) {
    QMutexLocker lock(&m_mutex);
    m_hosts.append(service);
}

}  // namespace vantle::test

#include "fake_status_notifier_watcher.moc"
