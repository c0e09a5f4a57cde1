#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The conditions the advisor's evaluation can raise; never persisted.
enum class AdvisorWarningKind { tempWarning, tempCritical, cpuHigh, ramHigh, gpuHigh, batteryLow, thermalPressure };

QString rawValue(AdvisorWarningKind kind);
// Exact match, case and all; anything else is no kind.
std::optional<AdvisorWarningKind> advisorWarningKindFromRawValue(const QString& raw);
QList<AdvisorWarningKind> allAdvisorWarningKinds();

}  // namespace vantle
