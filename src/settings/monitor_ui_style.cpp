/*
 * Converts the interface style to and from its stored name and lists all styles, with a single
 * table behind all three.
 */
#include "settings/monitor_ui_style.h"

#include "foundation/raw_value_cases.h"

namespace vantle {
namespace {

using UIStyle = MonitorUIStyle;
constexpr RawValueCases<UIStyle, 3> kStyles{
    {{UIStyle::modern, "modern"}, {UIStyle::legacy, "legacy"}, {UIStyle::glassdeck, "glassdeck"}}};

}  // namespace

QString rawValue(MonitorUIStyle style) { return rawValueOf(kStyles, style); }

// Text that matches no row gives no style, so the caller picks the fallback.
std::optional<MonitorUIStyle> monitorUIStyleFromRawValue(const QString& raw) { return caseForRawValue(kStyles, raw); }

QList<MonitorUIStyle> allMonitorUIStyles() { return allCasesOf(kStyles); }

}  // namespace vantle
