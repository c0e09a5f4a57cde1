#pragma once

#include "foundation/build_channel.h"
#include "foundation/open_main_window_request.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The tabs of the popover panel and the main window. The raw value is the
// tab's fixed English title and its identity; it travels in the "tab" entry of
// "kelvas.openMainWindow", so it never changes with the interface language.
enum class AppTab { monitor, advisor, chat, cleaner, lab, settings };

QString rawValue(AppTab tab);
// Exact match, case and all; anything else is no tab.
std::optional<AppTab> appTabFromRawValue(const QString& raw);
QList<AppTab> allAppTabs();
QString localizationKey(AppTab tab);
// The title in the current interface language.
QString localizedTitle(AppTab tab);
QString symbolName(AppTab tab);

// Built anew on each call. The popover never offers Settings; Lab only in
// prerelease builds. The window ends with Settings.
QList<AppTab> appTabPopoverTabs(bool prerelease = BuildChannel::isPrerelease());
QList<AppTab> appTabWindowTabs(bool prerelease = BuildChannel::isPrerelease());

}  // namespace vantle
