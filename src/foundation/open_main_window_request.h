#pragma once

#include <QString>

namespace vantle {

// A cross-view request: open the main window. Posted with no sender by
// views; re-posted by the main window controller with itself as the sender.
// Every user-info entry is a string and may be absent.
inline const QString kOpenMainWindow = QStringLiteral("kelvas.openMainWindow");
inline const QString kOpenMainWindowTabKey = QStringLiteral("tab");                          // an AppTab raw value
inline const QString kOpenMainWindowChatSectionKey = QStringLiteral("chatSection");          // "chat" or "api"
inline const QString kOpenMainWindowSettingsSectionKey = QStringLiteral("settingsSection");  // a settings page

// Posts "kelvas.openMainWindow" with no sender and {"tab": tab}.
void postOpenMainWindow(const QString& tab);

}  // namespace vantle
