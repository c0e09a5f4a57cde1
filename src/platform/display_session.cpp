#include "platform/display_session.h"

#include "platform/descriptor.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>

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

// The compositor's socket as Qt's Wayland client finds it: WAYLAND_DISPLAY,
// "wayland-0" by default, under XDG_RUNTIME_DIR unless absolute. Empty when
// it cannot be placed.
QString waylandSocket() {
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (QDir::isAbsolutePath(name)) return name;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + QLatin1Char('/') + name;
}

// A socket file a compositor left behind when it ended answers nobody: only a
// connection tells.
bool answers(const QString& socketPath) {
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    if (path.isEmpty() || path.size() >= qsizetype(sizeof(address.sun_path))) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return fd.valid() && ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

QString whyNoCompositor() {
    // A connection handed over by whoever started us, which the client takes first.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return {};
    const QString socket = waylandSocket();
    if (socket.isEmpty()) {
        return QStringLiteral("no Wayland compositor: XDG_RUNTIME_DIR, where %1 would be, is not set")
            .arg(qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0")));
    }
    if (answers(socket)) return {};
    return QStringLiteral("no Wayland compositor at %1").arg(socket);
}

}  // namespace

QString whyNoDisplay(int argc, char** argv) {
    QByteArray platforms = argument(argc, argv, "-platform");
    const bool asked = !platforms.isEmpty() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) platforms = "wayland;xcb";  // Qt picks one of these by the session
    const QByteArray display = argument(argc, argv, "-display");
    const QByteArray named = display.isEmpty() ? qgetenv("DISPLAY") : display;
    // What each platform tried lacks, where the user named something to look for.
    QStringList causes;
    for (const QByteArray& entry : platforms.split(';')) {
        // "xcb:option=value": the name is what comes before the colon.
        const qsizetype colon = entry.indexOf(':');
        const QByteArray platform = colon < 0 ? entry : entry.first(colon);
        if (platform == "xcb") {
            if (reachesX11(display)) return {};
            if (!named.isEmpty()) causes << QString::fromLocal8Bit(named) + QStringLiteral(" cannot be reached");
        } else if (platform.startsWith("wayland")) {
            const QString cause = whyNoCompositor();
            if (cause.isEmpty()) return {};
            if (asked || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) causes << cause;
        } else {
            return {};  // offscreen and the like need no display, or report their own
        }
    }
    if (causes.isEmpty()) return QStringLiteral("no display: run it inside a desktop session");
    return QStringLiteral("no display (%1): run it inside a desktop session").arg(causes.join(QStringLiteral("; ")));
}

}  // namespace vantle::platform
