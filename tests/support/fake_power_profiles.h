#pragma once

#include <QString>
#include <QThread>

#include <atomic>

namespace vantle::test {

class PowerProfilesObject;

// power-profiles-daemon on a private system bus: the ActiveProfile property,
// its Get and GetAll, and PropertiesChanged when it changes. Under the current
// name (org.freedesktop.UPower.PowerProfiles) or the older one that Debian 12
// ships (net.hadess.PowerProfiles). It answers on a thread of its own.
class FakePowerProfiles {
public:
    enum class Name { upower, hadess };

    FakePowerProfiles(const QString& busAddress, Name name, const QString& activeProfile);
    ~FakePowerProfiles();
    FakePowerProfiles(const FakePowerProfiles&) = delete;
    FakePowerProfiles& operator=(const FakePowerProfiles&) = delete;

    bool isRunning() const { return m_registered; }
    void setActiveProfile(const QString& profile);
    // Gives up its name and takes it again, `times` times each, about
    // `perSecond` of either a second; it ends holding the name. Returns at
    // once; `isFlapping` until done.
    void flapName(int times, int perSecond);
    bool isFlapping() const { return m_flapping.load(); }
    // The Get calls for ActiveProfile answered so far.
    int profileRequests() const;

private:
    QThread m_thread;
    QString m_connectionName;
    PowerProfilesObject* m_object = nullptr;
    bool m_registered = false;
    std::atomic<bool> m_flapping{false};
};

}  // namespace vantle::test
