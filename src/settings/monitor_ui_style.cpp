#include "settings/monitor_ui_style.h"

#include "foundation/raw_value_cases.h"
#include "settings/monitor_preferences.h"
#include "settings/settings_keys.h"

namespace vantle {
namespace {

using S = MonitorUIStyle;
constexpr RawValueCases<S, 3> kStyles{{{S::modern, "modern"}, {S::legacy, "legacy"}, {S::glassdeck, "glassdeck"}}};

}  // namespace

QString rawValue(MonitorUIStyle style) { return rawValueOf(kStyles, style); }

std::optional<MonitorUIStyle> monitorUIStyleFromRawValue(const QString& raw) { return caseForRawValue(kStyles, raw); }

QList<MonitorUIStyle> allMonitorUIStyles() { return allCasesOf(kStyles); }

MonitorUIStyle monitorUIStyleShown(const std::optional<QString>& stored) {
    const QString text = stored.value_or(rawValue(SettingsKeys::uiStyle.defaultValue()));
    if (text == QLatin1String("legacy")) return S::legacy;
    if (text == QLatin1String("glassdeck")) return S::glassdeck;
    return S::modern;
}

MonitorUIStyle currentMonitorUIStyle() { return monitorUIStyleShown(SettingsKeys::uiStyle.storedText()); }

}  // namespace vantle
