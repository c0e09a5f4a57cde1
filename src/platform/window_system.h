#pragma once

class QWidget;

namespace vantle::platform {

// What the desktop does for our own floating windows beyond what Qt asks of it.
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
};

}  // namespace vantle::platform
