#pragma once

#include "settings/monitor_ui_style.h"

#include <QString>

#include <optional>

namespace vantle {

// The style the Monitor tab shows for the stored text: nothing stored shows
// legacy, "legacy" and "glassdeck" their styles, any other text modern.
MonitorUIStyle monitorUIStyleShown(const std::optional<QString>& stored);
// The same for what "kelvas.uiStyle" holds now.
MonitorUIStyle currentMonitorUIStyle();

}  // namespace vantle
