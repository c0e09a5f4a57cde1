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

// The style the Monitor tab shows for the stored text: nothing stored shows
// legacy, "legacy" and "glassdeck" their styles, any other text modern.
MonitorUIStyle monitorUIStyleShown(const std::optional<QString>& stored);
// The same for what "kelvas.uiStyle" holds now.
MonitorUIStyle currentMonitorUIStyle();

}  // namespace vantle
