#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace vantle::test {

// A stand-in for the desktop's org.kde.StatusNotifierWatcher on the session
// bus of the moment ($DBUS_SESSION_BUS_ADDRESS, so a PrivateBus first). It has
// its own connection and serves it on a thread of its own, as a separate
// process would, so the code under test may call it and wait.
class FakeStatusNotifierWatcher {
public:
    FakeStatusNotifierWatcher();
    ~FakeStatusNotifierWatcher();
    FakeStatusNotifierWatcher(const FakeStatusNotifierWatcher&) = delete;
    FakeStatusNotifierWatcher& operator=(const FakeStatusNotifierWatcher&) = delete;

    bool isRunning() const { return m_running; }
    // Gives up its name and takes it again, `changes` changes in all, one every
    // `intervalMs`, on its own thread; after an even number it holds the name.
    void flap(int changes, int intervalMs);
    bool isFlapping() const { return m_changesLeft > 0; }
    // The names items registered with, in order (safe from any thread).
    QStringList registeredItems() const;
    QStringList registeredHosts() const;

private:
    friend class WatcherService;
    void recordItem(const QString& service);
    void recordHost(const QString& service);

    QThread m_thread;
    QString m_connectionName;
    QObject* m_service = nullptr;
    bool m_running = false;
    std::atomic<int> m_changesLeft{0};
    mutable QMutex m_mutex;
    QStringList m_items;
    QStringList m_hosts;
};

}  // namespace vantle::test
