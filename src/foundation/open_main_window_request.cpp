/*
 * Packs the tab, as given, into a one-entry user info and posts it.
 */
#include "foundation/open_main_window_request.h"

#include "platform/notification_center.h"

namespace vantle {

void postOpenMainWindow(const QString& tab) {
    platform::NotificationCenter::shared().post(kOpenMainWindow, nullptr, {{kOpenMainWindowTabKey, tab}});
}

}  // namespace vantle
