/*
 * Converts the idle profile to and from its stored name and gives the key of its title; the
 * conversions are plain comparisons without a table, so a further profile has to be added to each
 * function.
 */
#include "settings/idle_profile.h"

namespace vantle::idle_profile {

QString rawValue(IdleProfile profile) {
    return profile == IdleProfile::balanced ? QStringLiteral("balanced") : QStringLiteral("aggressive");
}

// The match is exact, including case. Other text gives nullopt, which leaves the choice of a
// default to the caller.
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

}  // namespace vantle::idle_profile
