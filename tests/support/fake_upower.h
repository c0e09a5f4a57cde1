#pragma once

#include "support/fake_service_host.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace vantle::test {

// UPower as the power-source reader sees it, on a private system bus:
// EnumerateDevices, the daemon's OnBattery, and each device's properties
// (org.freedesktop.UPower.Device, through Properties.GetAll).
class FakeUPower {
public:
    explicit FakeUPower(const QString& busAddress);
    ~FakeUPower();

    bool isRegistered() const { return m_host->isRegistered(); }
    // Device properties under UPower's names and D-Bus types ("Type" uint,
    // "Percentage" double, "TimeToEmpty" qint64, ...), in enumeration order.
    void setDevices(const QList<QVariantMap>& devices);
    void setOnBattery(std::optional<bool> onBattery);
    // Every call answered with an error (a daemon that is there but broken).
    void setFailing(bool failing);
    // Devices' GetAll never answered (a daemon stuck on a device).
    void setSilentDevices(bool silent);
    // Devices' GetAll held until `count` of them wait, then all answered: only
    // a reader with that many calls in flight at once gets its answers in time.
    void answerDevicesTogether(int count);
    // GetAll calls received so far.
    int deviceRequests();

    // A laptop battery as UPower describes it.
    static QVariantMap battery(double percentage, uint state, qint64 timeToEmpty, qint64 timeToFull, double energyRate,
                               double voltage);

private:
    class Service;
    friend class Service;
    QMutex m_mutex;
    QList<QVariantMap> m_devices;
    std::optional<bool> m_onBattery = false;
    bool m_failing = false;
    bool m_silentDevices = false;
    int m_answerTogether = 0;
    int m_deviceRequests = 0;
    std::unique_ptr<FakeServiceHost> m_host;
};

}  // namespace vantle::test
