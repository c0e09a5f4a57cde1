/*
 * Matches the stored text itself instead of using the parsed setting, whose value() would turn an
 * unknown style into legacy rather than modern.
 */
#include "settings/monitor_ui_style_shown.h"

#include "settings/settings_keys.h"

namespace vantle {

MonitorUIStyle monitorUIStyleShown(const std::optional<QString>& stored) {
    const QString text = stored.value_or(rawValue(SettingsKeys::uiStyle.defaultValue()));
    if (text == QLatin1String("legacy")) return MonitorUIStyle::legacy;
    if (text == QLatin1String("glassdeck")) return MonitorUIStyle::glassdeck;
    return MonitorUIStyle::modern;
}

// storedText() already puts in the default's text, so the fallback above is not used on this path.
MonitorUIStyle currentMonitorUIStyle() { return monitorUIStyleShown(SettingsKeys::uiStyle.storedText()); }

}  // namespace vantle
