// What a screen reader finds in the real program, for the scripts that drive
// it: the program's accessible objects on the accessibility bus of the session
// bus in $DBUS_SESSION_BUS_ADDRESS (the program runs with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; the bus comes up on its first use).
//   accessible_reader names PID       every object's name, one a line, in
//                                     the order of the tree (depth first)
//   accessible_reader press PID NAME [N]
//                                     presses the Nth (default: first) object
//                                     named NAME that can be pressed (exit 1:
//                                     none)
//   accessible_reader follow PID NAME
//                                     reads the name of the first object
//                                     named NAME again and again, until
//                                     killed, and prints "NS NAME" (ns since
//                                     the epoch) whenever it is new
//   accessible_reader where PID NAME [N]
//                                     the Nth object named NAME that shows on
//                                     the screen: "X Y WIDTH HEIGHT" in
//                                     screen pixels (exit 1: none)
// Reads what is laid out whether or not it is scrolled into view.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

namespace {

constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr int kFollowGapMs = 50;

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
constexpr char kRoot[] = "/org/a11y/atspi/accessible/root";

struct Object {
    QString service;
    QString path;
};

QDBusMessage call(const QDBusConnection& bus, const Object& object, const char* interface, const char* method,
                  const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 5000);
}

QString nameOf(const QDBusConnection& bus, const Object& object) {
    const QDBusMessage reply = call(bus, object, "org.freedesktop.DBus.Properties", "Get",
                                    {QString::fromLatin1(kAccessible), QStringLiteral("Name")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
}

QList<Object> childrenOf(const QDBusConnection& bus, const Object& object) {
    const QDBusMessage reply = call(bus, object, kAccessible, "GetChildren");
    QList<Object> children;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return children;
    const QDBusArgument list = qvariant_cast<QDBusArgument>(reply.arguments().first());
    list.beginArray();
    while (!list.atEnd()) {
        Object child;
        QDBusObjectPath path;
        list.beginStructure();
        list >> child.service >> path;
        list.endStructure();
        child.path = path.path();
        children.append(child);
    }
    list.endArray();
    return children;
}

// Depth first; `visit` returns false to stop.
bool walk(const QDBusConnection& bus, const Object& object, const std::function<bool(const Object&)>& visit,
          int depth = 0) {
    if (!visit(object)) return false;
    if (depth > 64) return true;
    for (const Object& child : childrenOf(bus, object)) {
        if (!walk(bus, child, visit, depth + 1)) return false;
    }
    return true;
}

// The Nth object named `name` that `fits`, depth first.
std::optional<Object> findNamed(const QDBusConnection& bus, const Object& root, const QString& name, int n,
                                const std::function<bool(const Object&)>& fits) {
    std::optional<Object> found;
    walk(bus, root, [&](const Object& object) {
        if (nameOf(bus, object) != name || !fits(object) || --n > 0) return true;
        found = object;
        return false;
    });
    return found;
}

// Where the object is on the screen: x, y, width, height (none when it is not shown).
QList<int> extentsOf(const QDBusConnection& bus, const Object& object) {
    const QDBusMessage reply = call(bus, object, "org.a11y.atspi.Component", "GetExtents", {0U});
    QList<int> extents;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return extents;
    const QDBusArgument box = qvariant_cast<QDBusArgument>(reply.arguments().first());
    int x = 0, y = 0, width = 0, height = 0;
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    if (width > 0 && height > 0) extents = {x, y, width, height};
    return extents;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString command = arguments.value(1);
    const bool names = command == QLatin1String("names") && arguments.size() == 3;
    const bool press = command == QLatin1String("press") && (arguments.size() == 4 || arguments.size() == 5);
    const bool where = command == QLatin1String("where") && (arguments.size() == 4 || arguments.size() == 5);
    const bool follow = command == QLatin1String("follow") && arguments.size() == 4;
    if (!names && !press && !where && !follow) {
        std::fprintf(
            stderr, "usage: accessible_reader names PID | press PID NAME [N] | follow PID NAME | where PID NAME [N]\n");
        return 2;
    }
    const uint pid = arguments[2].toUInt();

    const QDBusMessage addressReply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"), QDBus::Block,
        10000);
    if (addressReply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "accessible_reader: no accessibility bus: %s\n", qPrintable(addressReply.errorMessage()));
        return 1;
    }
    const QDBusConnection bus = QDBusConnection::connectToBus(addressReply.arguments().value(0).toString(),
                                                              QStringLiteral("a11y"));
    if (!bus.isConnected()) return 1;

    QString service;
    const QStringList onBus = bus.interface()->registeredServiceNames().value();
    for (const QString& name : onBus) {
        if (name.startsWith(QLatin1Char(':')) && bus.interface()->servicePid(name).value() == pid) service = name;
    }
    if (service.isEmpty()) {
        std::fprintf(stderr, "accessible_reader: process %u is not on the accessibility bus\n", pid);
        return 1;
    }

    const Object root{service, QString::fromLatin1(kRoot)};
    if (names) {
        walk(bus, root, [&](const Object& object) {
            const QString name = nameOf(bus, object);
            if (!name.isEmpty()) std::printf("%s\n", qPrintable(name));
            return true;
        });
        return 0;
    }
    const int n = arguments.size() == 5 ? arguments[4].toInt() : 1;
    if (follow) {
        const std::optional<Object> followed = findNamed(bus, root, arguments[3], 1,
                                                         [](const Object&) { return true; });
        if (!followed) return 1;
        QString shown;
        for (;;) {
            const QString name = nameOf(bus, *followed);
            if (!name.isEmpty() && name != shown) {
                shown = name;
                std::printf("%lld %s\n", static_cast<long long>(nowNs()), qPrintable(name));
                std::fflush(stdout);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kFollowGapMs));
        }
    }
    if (where) {
        const std::optional<Object> shown = findNamed(
            bus, root, arguments[3], n, [&](const Object& object) { return !extentsOf(bus, object).isEmpty(); });
        if (!shown) return 1;
        const QList<int> extents = extentsOf(bus, *shown);
        std::printf("%d %d %d %d\n", extents[0], extents[1], extents[2], extents[3]);
        return 0;
    }
    const std::optional<Object> pressable = findNamed(bus, root, arguments[3], n, [&](const Object& object) {
        // Qt answers with the count inside a variant.
        const QVariant count = call(bus, object, "org.a11y.atspi.Action", "GetNActions").arguments().value(0);
        return qvariant_cast<QDBusVariant>(count).variant().toInt() >= 1;
    });
    if (!pressable) return 1;
    const QDBusMessage done = call(bus, *pressable, "org.a11y.atspi.Action", "DoAction", {0});
    return done.type() == QDBusMessage::ReplyMessage && done.arguments().value(0).toBool() ? 0 : 1;
}
