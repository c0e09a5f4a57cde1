#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <optional>

namespace vantle::test {

// UPower as the power-source reader sees it, on a private system bus:
// EnumerateDevices, the daemon's OnBattery, and each device's properties
// (org.freedesktop.UPower.Device, through Properties.GetAll). It answers on a
// thread of its own, so the code under test may block on it from any thread.
class FakeUPower {
public:
    explicit FakeUPower(const QString& busAddress);
    ~FakeUPower();

    bool isRegistered() const { return m_registered; }
    // Device properties under UPower's names and D-Bus types ("Type" uint,
    // "Percentage" double, "TimeToEmpty" qint64, ...), in enumeration order.
    void setDevices(const QList<QVariantMap>& devices);
    void setOnBattery(std::optional<bool> onBattery);
    // Every call answered with an error (a daemon that is there but broken).
    void setFailing(bool failing);
    int callCount() const { return m_calls.load(); }

    // A laptop battery as UPower describes it.
    static QVariantMap battery(double percentage, uint state, qint64 timeToEmpty, qint64 timeToFull,
                               double energyRate, double voltage);

private:
    class Service;
    friend class Service;
    QThread m_thread;
    Service* m_service = nullptr;
    bool m_registered = false;
    QMutex m_mutex;
    QList<QVariantMap> m_devices;
    std::optional<bool> m_onBattery = false;
    bool m_failing = false;
    std::atomic<int> m_calls{0};
};

}  // namespace vantle::test
