#include "platform/display_session.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <xcb/xcb.h>

namespace vantle::platform {

namespace {

// Qt takes "-platform" and "--platform" alike.
QByteArray argument(int argc, char** argv, const QByteArray& option) {
    for (int i = 1; i + 1 < argc; ++i) {
        QByteArray name(argv[i]);
        if (name.startsWith("--")) name.remove(0, 1);
        if (name == option) return argv[i + 1];
    }
    return {};
}

bool reachesX11(const QByteArray& display) {
    xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

bool reachesWayland() {
    QString socket = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (!QDir::isAbsolutePath(socket)) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) return false;
        socket = runtime + QLatin1Char('/') + socket;
    }
    return QFileInfo::exists(socket);
}

}  // namespace

QString whyNoDisplay(int argc, char** argv) {
    QByteArray platforms = argument(argc, argv, "-platform");
    if (platforms.isEmpty()) platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) platforms = "wayland;xcb";  // Qt picks one of these by the session
    const QByteArray display = argument(argc, argv, "-display");
    for (const QByteArray& entry : platforms.split(';')) {
        // "xcb:option=value": the name is what comes before the colon.
        const qsizetype colon = entry.indexOf(':');
        const QByteArray platform = colon < 0 ? entry : entry.first(colon);
        if (platform == "xcb") {
            if (reachesX11(display)) return {};
        } else if (platform.startsWith("wayland")) {
            if (reachesWayland()) return {};
        } else {
            return {};  // offscreen and the like need no display, or report their own
        }
    }
    const QByteArray named = display.isEmpty() ? qgetenv("DISPLAY") : display;
    if (named.isEmpty()) return QStringLiteral("no display: run it inside a desktop session");
    return QStringLiteral("no display (%1 cannot be reached): run it inside a desktop session")
        .arg(QString::fromLocal8Bit(named));
}

}  // namespace vantle::platform
