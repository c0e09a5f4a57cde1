#include "settings/monitor_ui_style.h"

#include "foundation/raw_value_cases.h"
#include "settings/monitor_preferences.h"
#include "settings/settings_keys.h"

namespace vantle {
namespace {

using UIStyle = MonitorUIStyle;
constexpr RawValueCases<UIStyle, 3> kStyles{
    {{UIStyle::modern, "modern"}, {UIStyle::legacy, "legacy"}, {UIStyle::glassdeck, "glassdeck"}}};

}  // namespace

QString rawValue(MonitorUIStyle style) { return rawValueOf(kStyles, style); }

std::optional<MonitorUIStyle> monitorUIStyleFromRawValue(const QString& raw) { return caseForRawValue(kStyles, raw); }

QList<MonitorUIStyle> allMonitorUIStyles() { return allCasesOf(kStyles); }

MonitorUIStyle monitorUIStyleShown(const std::optional<QString>& stored) {
    const QString text = stored.value_or(rawValue(SettingsKeys::uiStyle.defaultValue()));
    if (text == QLatin1String("legacy")) return UIStyle::legacy;
    if (text == QLatin1String("glassdeck")) return UIStyle::glassdeck;
    return UIStyle::modern;
}

MonitorUIStyle currentMonitorUIStyle() { return monitorUIStyleShown(SettingsKeys::uiStyle.storedText()); }

}  // namespace vantle
