/*
 * Looks at and operates an X11 screen from a test: it grabs pictures, asks the server for window
 * positions and sends pointer input through xdotool. The geometry comes straight from the server
 * over Qt's own connection, while input goes through a separate process. stillPicture polls a
 * caller's grab function until the picture settles.
 */
#include "support/x11_screen.h"

#include "platform/process_runner.h"
#include "support/artifacts.h"
#include "support/event_loop.h"
#include "ui_kit/animation_frame_clock.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QElapsedTimer>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vantle::test {

QImage grabScreen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

QString saveScreenshot(const QString& name) {
    const QString path = artifactPath(name);
    return grabScreen().save(path) ? path : QString();
}

// The geometry reply gives a position relative to the parent, which may be a window manager's
// frame, so only its size is used; the window's origin is translated to root coordinates for the
// place. The result is a null rectangle off X11 or when either request fails.
QRect serverGeometry(WId window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return {};
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window);
    // Replies from xcb are allocated with malloc and belong to the caller.
    const auto release = [](void* reply) { std::free(reply); };
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(release)> size(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), release);
    if (!size) return {};
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(release)> place(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, size->root, 0, 0),
                                        nullptr),
        release);
    if (!place) return {};
    return {place->dst_x, place->dst_y, size->width, size->height};
}

platform::ProcessResult xdotool(const QStringList& arguments, const QString& display) {
    if (display.isEmpty()) return platform::ProcessRunner::run("/usr/bin/xdotool", arguments);
    // Setting the variable through env changes the display for this one command and leaves the
    // test's own environment alone.
    return platform::ProcessRunner::run("/usr/bin/env",
                                        QStringList{"DISPLAY=" + display, "/usr/bin/xdotool"} + arguments);
}

bool clickAt(QPoint at, int button, const QString& display) {
    return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", QString::number(button)},
                   display)
        .succeeded();
}

std::optional<QImage> stillPicture(const std::function<QImage()>& look, const QRect& compared,
                                   const std::function<bool(const QImage&)>& accept, int timeoutMs) {
    // Two frames of the animation clock: a frame that comes late on a busy
    // machine still falls inside.
    constexpr int kStillMs = 2 * 1000 / AnimationFrameClock::kFramesPerSecond;
    const auto part = [&compared](const QImage& image) { return compared.isNull() ? image : image.copy(compared); };
    std::optional<QImage> last;
    QElapsedTimer unchanged;
    const bool still = spinUntil(
        [&] {
            QImage now = look();
            // Any change in the compared part restarts the wait. Changes outside it do not, so the
            // picture returned is the first of the alike ones and may be older elsewhere.
            if (!last || part(*last) != part(now)) {
                last = std::move(now);
                unchanged.start();
                return false;
            }
            // A picture that `accept` refuses does not restart the timer; it is offered again on
            // each poll until it changes or the time runs out.
            return unchanged.elapsed() >= kStillMs && (!accept || accept(*last));
        },
        timeoutMs);
    return still ? last : std::nullopt;
}

}  // namespace vantle::test
