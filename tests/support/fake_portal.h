#pragma once

#include <QString>
#include <QThread>
#include <QVariant>

#include <atomic>

namespace vantle::test {

class PortalSettings;

// The desktop portal's Settings interface (org.freedesktop.portal.Desktop at
// /org/freedesktop/portal/desktop) on a private bus, serving the appearance
// "color-scheme". It answers on a thread of its own, so code under test may
// call it with a blocking call from the main thread.
class FakePortal {
public:
    // `colorScheme` is what Read returns for the color-scheme (an invalid
    // QVariant: no such setting); `wrapTwice` wraps it in a second variant,
    // as older portals do.
    FakePortal(const QString& busAddress, const QVariant& colorScheme, bool wrapTwice = true);
    ~FakePortal();
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    bool isRunning() const { return m_registered; }
    // Changes the setting and emits SettingChanged for it.
    void changeColorScheme(uint value);
    // Emits SettingChanged for another setting (which must be ignored).
    void changeOtherSetting(const QString& group, const QString& key, const QVariant& value);
    // Changes the color-scheme `changes` times, about `perSecond` a second,
    // dark (1) and light (2) by turns from dark: an odd count ends dark.
    // Returns at once; `isFlooding` until the last change is out.
    void flood(int changes, int perSecond);
    bool isFlooding() const { return m_flooding.load(); }
    // The Read calls answered so far.
    int reads() const;

private:
    QThread m_thread;
    PortalSettings* m_settings = nullptr;
    bool m_registered = false;
    std::atomic<bool> m_flooding{false};
};

}  // namespace vantle::test
