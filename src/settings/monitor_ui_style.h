#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The visual style of the Monitor tab, stored under "kelvas.uiStyle".
enum class MonitorUIStyle { modern, legacy, glassdeck };

QString rawValue(MonitorUIStyle style);
// Exact match only: "Modern" or "glass" is no style.
std::optional<MonitorUIStyle> monitorUIStyleFromRawValue(const QString& raw);
QList<MonitorUIStyle> allMonitorUIStyles();

}  // namespace vantle
