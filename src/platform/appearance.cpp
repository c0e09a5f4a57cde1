#include "platform/appearance.h"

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
// Read at start-up, before the first window: a missing portal answers at once,
// a hung one must not hold the launch for long.
constexpr int kReadTimeoutMs = 1000;

// Older portals wrap the value of Read in a second variant.
QVariant unwrap(QVariant value) {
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
        auto* made = new Appearance(QDBusConnection::sessionBus());
        madeShared().store(made);
        for (const auto& use : std::exchange(waitingForShared(), {})) use(*made);
        return made;
    }();
    return *instance;
}

void Appearance::whenShared(std::function<void(Appearance&)> use) {
    if (Appearance* made = madeShared().load()) {
        use(*made);
    } else {
        waitingForShared().push_back(std::move(use));
    }
}

Appearance::Appearance(const QDBusConnection& bus, QObject* parent) : QObject(parent) {
    if (!bus.isConnected()) return;
    // The slot's argument type must be known before the connection, or QtDBus refuses it.
    qRegisterMetaType<QDBusVariant>();
    QDBusConnection(bus).connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"),
                                 this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                       QStringLiteral("Read"));
    read << kAppearanceGroup << kColorSchemeKey;
    const QDBusMessage reply = QDBusConnection(bus).call(read, QDBus::Block, kReadTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        m_system = appearanceForColorScheme(unwrap(reply.arguments().constFirst()));
    }
}

Appearance::Name Appearance::appearanceForColorScheme(const QVariant& value) {
    // The portal sends a uint32; anything else states no preference.
    const QVariant scheme = unwrap(value);
    const bool numeric = scheme.typeId() == QMetaType::UInt || scheme.typeId() == QMetaType::Int;
    return numeric && scheme.toInt() == 1 ? Name::darkAqua : Name::aqua;
}

void Appearance::setApplicationAppearance(std::optional<Name> name) {
    const Name before = effectiveAppearance();
    m_application = name;
    if (effectiveAppearance() != before) Q_EMIT effectiveAppearanceChanged();
}

void Appearance::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != kAppearanceGroup || key != kColorSchemeKey) return;
    setSystemAppearance(appearanceForColorScheme(value.variant()));
}

void Appearance::setSystemAppearance(Name name) {
    const Name before = effectiveAppearance();
    const bool changed = name != m_system;
    m_system = name;
    if (changed) Q_EMIT systemAppearanceChanged();
    if (effectiveAppearance() != before) Q_EMIT effectiveAppearanceChanged();
}

}  // namespace vantle::platform
