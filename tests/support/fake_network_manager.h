#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

namespace vantle::test {

// NetworkManager as the Wi-Fi name reader sees it, on a private bus:
// GetDeviceByIpIface, then Device.Wireless.ActiveAccessPoint, then
// AccessPoint.Ssid. It answers on a thread of its own, so the code under test
// may block on a call from any thread, the main thread included.
class FakeNetworkManager {
public:
    explicit FakeNetworkManager(const QString& busAddress);
    ~FakeNetworkManager();

    bool isRegistered() const { return m_registered; }
    // A wireless device joined to a network with this name (any bytes).
    void setJoined(const QString& interfaceName, const QByteArray& ssid);
    // A wireless device that has joined no network (active access point "/").
    void setNotJoined(const QString& interfaceName);
    int callCount() const { return m_calls.load(); }

private:
    class Service;
    friend class Service;
    struct Device {
        int index = 0;
        bool joined = false;
        QByteArray ssid;
    };
    QThread m_thread;
    Service* m_service = nullptr;
    bool m_registered = false;
    QMutex m_mutex;
    QHash<QString, Device> m_devices;
    std::atomic<int> m_calls{0};
};

}  // namespace vantle::test
