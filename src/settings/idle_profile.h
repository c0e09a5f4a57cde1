#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// How hard the monitors save power while the UI is hidden.
enum class IdleProfile { aggressive, balanced };

namespace idle_profile {
QString rawValue(IdleProfile profile);
std::optional<IdleProfile> fromRawValue(const QString& raw);
QString titleKey(IdleProfile profile);
QList<IdleProfile> allCases();
}  // namespace idle_profile

}  // namespace vantle
