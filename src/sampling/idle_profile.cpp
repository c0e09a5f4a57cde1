/*
 * Converts the idle profile to and from its stored text and reads the current choice from the user
 * defaults, with aggressive as the fallback.
 */
#include "sampling/idle_profile.h"

#include "platform/user_defaults.h"
#include "settings/settings_keys.h"

namespace vantle::idle_profile {

// These strings must stay equal to those fromRawValue() accepts, or a stored choice would no
// longer be recognised.
QString rawValue(IdleProfile profile) {
    return profile == IdleProfile::balanced ? QStringLiteral("balanced") : QStringLiteral("aggressive");
}

std::optional<IdleProfile> fromRawValue(const QString& raw) {
    if (raw == QLatin1String("aggressive")) return IdleProfile::aggressive;
    if (raw == QLatin1String("balanced")) return IdleProfile::balanced;
    return std::nullopt;
}

QString titleKey(IdleProfile profile) {
    return profile == IdleProfile::balanced ? QStringLiteral("general.idleBalanced")
                                            : QStringLiteral("general.idleAggressive");
}

QList<IdleProfile> allCases() { return {IdleProfile::aggressive, IdleProfile::balanced}; }

IdleProfile current() {
    const auto stored = platform::UserDefaults::shared().stringValue(SettingsKeys::idleProfile);
    // A missing setting and an unrecognised text both end as aggressive.
    return stored ? fromRawValue(*stored).value_or(IdleProfile::aggressive) : IdleProfile::aggressive;
}

}  // namespace vantle::idle_profile
