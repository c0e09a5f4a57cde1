#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace vantle::platform {

class ServiceSignalGate;

// The application's light or dark appearance. The program may set one; when
// it sets none, the desktop decides through the portal's "color-scheme"
// setting (org.freedesktop.appearance), followed live through a
// `ServiceSignalGate`, so a flood of changes re-themes a few times a second at
// most. Without a portal, or when it states no preference, the appearance is
// light; it is light too until the portal has answered (it is asked without
// waiting). Main thread only.
class Appearance : public QObject {
    Q_OBJECT
public:
    enum class Name { aqua, darkAqua };

    static Appearance& shared();
    // Calls `use` with the shared appearance once it exists: at once when it
    // does, else right after it is first asked for. It joins the session bus
    // then, not before, so a test that stands up a bus of its own can still be
    // first. `use` must not ask for it again. Main thread.
    static void whenShared(std::function<void(Appearance&)> use);
    // Follows the portal on the session bus.
    explicit Appearance(QObject* parent = nullptr);

    Name systemAppearance() const { return m_system; }
    std::optional<Name> applicationAppearance() const { return m_application; }
    // None: follow the desktop.
    void setApplicationAppearance(std::optional<Name> name);
    Name effectiveAppearance() const { return m_application.value_or(m_system); }
    bool isDark() const { return effectiveAppearance() == Name::darkAqua; }

    // The portal's color-scheme value: 1 prefers dark, 2 prefers light,
    // 0 or anything else states no preference.
    static Name appearanceForColorScheme(const QVariant& value);

Q_SIGNALS:
    void effectiveAppearanceChanged();
    // The desktop's own scheme changed (whether or not the program overrides it).
    void systemAppearanceChanged();

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void follow(QDBusConnection bus);
    void listen(QDBusConnection bus, bool on);
    void read();
    void setSystemAppearance(Name name);

    ServiceSignalGate* m_gate = nullptr;
    Name m_system = Name::aqua;
    std::optional<Name> m_application;
};

}  // namespace vantle::platform
