/*
 * Tracks the desktop's light or dark preference through the settings portal on the session bus and
 * combines it with an optional choice made by the application. Once the bus is connected, a gate
 * is started with two callbacks, one that subscribes or unsubscribes and one that reads the
 * current value. Replies and change signals both end in setSystemAppearance, which emits signals
 * only for real changes.
 */
#include "platform/appearance.h"

#include "platform/service_call.h"
#include "platform/service_signal_gate.h"

#include <QDBusMessage>
#include <QDBusVariant>

#include <atomic>
#include <utility>
#include <vector>

namespace vantle::platform {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// Older portals wrap the value of Read in a second variant.
QVariant unwrap(QVariant value) {
    // Unwraps to any depth, so a value wrapped once or twice gives the same result. The exact type
    // test ends the loop at the first value that is not itself a wrapped variant.
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

std::atomic<Appearance*>& madeShared() {
    static std::atomic<Appearance*> made{nullptr};
    return made;
}

std::vector<std::function<void(Appearance&)>>& waitingForShared() {
    static std::vector<std::function<void(Appearance&)>> waiting;
    return waiting;
}

}  // namespace

Appearance& Appearance::shared() {
    static Appearance* instance = [] {
        auto* made = new Appearance;
        // The pointer is published before the waiting callbacks run, so a nested whenShared runs
        // at once instead of joining the list. A callback must use the reference it receives:
        // calling shared() from inside one would re-enter this static's initialisation.
        madeShared().store(made);
        for (const auto& use : std::exchange(waitingForShared(), {})) use(*made);
        return made;
    }();
    return *instance;
}

// Does not create the instance. The callback runs immediately if it exists, otherwise it is kept
// until the first call of shared().
void Appearance::whenShared(std::function<void(Appearance&)> use) {
    if (Appearance* made = madeShared().load()) {
        use(*made);
    } else {
        waitingForShared().push_back(std::move(use));
    }
}

Appearance::Appearance(QObject* parent) : QObject(parent) {
    ServiceCall::whenConnected(ServiceBus::session, this, [this](QDBusConnection bus) { follow(bus); });
}

void Appearance::follow(QDBusConnection bus) {
    // The slot's argument type must be known before the connection, or QtDBus refuses it.
    qRegisterMetaType<QDBusVariant>();
    m_gate = new ServiceSignalGate([this, bus](bool on) { listen(bus, on); }, [this] { read(); }, this);
    m_gate->start();
}

void Appearance::listen(QDBusConnection bus, bool on) {
    // The bus passes on no other setting.
    const QStringList only{kAppearanceGroup, kColorSchemeKey};
    const char* slot = SLOT(onSettingChanged(QString, QString, QDBusVariant));
    if (on) {
        bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), only, QString(),
                    this, slot);
    } else {
        // Disconnecting needs the same service, path, interface, argument filter and slot as
        // connecting, otherwise the subscription is not found and stays active.
        bus.disconnect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), only,
                       QString(), this, slot);
    }
}

void Appearance::read() {
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                       QStringLiteral("Read"));
    read << kAppearanceGroup << kColorSchemeKey;
    // The reply arrives later through the callback. An error or an empty reply leaves the last
    // known appearance in place.
    ServiceCall::send(ServiceBus::session, read, this, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            setSystemAppearance(appearanceForColorScheme(reply.arguments().constFirst()));
        }
    });
}

// Only the number 1 means dark; 0, 2 or a text all give the light appearance.
Appearance::Name Appearance::appearanceForColorScheme(const QVariant& value) {
    // The portal sends a uint32; anything else states no preference.
    const QVariant scheme = unwrap(value);
    const bool numeric = scheme.typeId() == QMetaType::UInt || scheme.typeId() == QMetaType::Int;
    return numeric && scheme.toInt() == 1 ? Name::darkAqua : Name::aqua;
}

void Appearance::setApplicationAppearance(std::optional<Name> name) {
    const Name before = effectiveAppearance();
    m_application = name;
    // Compares the outcome, not the setting: choosing the appearance already in effect emits
    // nothing.
    if (effectiveAppearance() != before) Q_EMIT effectiveAppearanceChanged();
}

void Appearance::onSettingChanged(const QString&, const QString&, const QDBusVariant& value) {
    if (m_gate->admit()) setSystemAppearance(appearanceForColorScheme(value.variant()));
}

// The two signals are decided separately. A system change that leaves the effective appearance as
// it was emits only the first. The new value is stored before either signal, so receivers read the
// current state.
void Appearance::setSystemAppearance(Name name) {
    const Name before = effectiveAppearance();
    const bool changed = name != m_system;
    m_system = name;
    if (changed) Q_EMIT systemAppearanceChanged();
    if (effectiveAppearance() != before) Q_EMIT effectiveAppearanceChanged();
}

}  // namespace vantle::platform
