#pragma once

#include <QString>

namespace vantle::platform {

// The desktop's file manager and URL handlers.
class Workspace {
public:
    Workspace() = delete;

    // Shows the folder in the desktop's file manager: org.freedesktop.FileManager1
    // on the session bus, else the desktop's handler for file URLs. Returns at
    // once; the fallback runs when the call fails or has no answer within
    // `ServiceCall::kTimeoutMs`. Main thread.
    static void openFolder(const QString& path);
    // Shows the file manager with the item selected in its folder; the
    // fallback opens the folder that holds it.
    static void showItem(const QString& path);
};

}  // namespace vantle::platform
