#pragma once

#include <optional>

class QWidget;

namespace vantle::platform {

// What the desktop does for our own floating windows beyond what Qt asks of
// it, and what it tells about the windows of other programs.
class WindowSystem {
public:
    WindowSystem() = delete;

    // Whether a compositing manager blends translucent windows into the
    // screen: always on Wayland; on X11 while some client owns a screen's
    // _NET_WM_CM_S<n> selection; never on the offscreen platform. Without one,
    // a translucent window shows black where it is not painted.
    static bool hasCompositor();

    // Asks the window manager to keep a floating panel on every workspace and
    // out of the taskbar and the pager (EWMH _NET_WM_STATE and _NET_WM_DESKTOP).
    // Call it before every show: a window manager forgets the states of a
    // window once it is hidden. X11 only; elsewhere nothing happens.
    static void markAsFloatingPanel(QWidget* window);

    // The process of the window that has the focus: the window manager's
    // _NET_ACTIVE_WINDOW and that window's _NET_WM_PID. X11 only: none on
    // Wayland (which tells no client about other clients' windows), without
    // a window manager that names one, or when the window names no process.
    // Read again only after the window manager names another active window.
    // Main thread.
    static std::optional<int> activeWindowProcessId();
};

}  // namespace vantle::platform
