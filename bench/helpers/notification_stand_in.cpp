// The desktop's notification server for the scripts that measure the real
// program: the test stand-in on the session bus of $DBUS_SESSION_BUS_ADDRESS.
// Prints "ready" once it owns the name, then one line for each notification
// it is sent: "notification<TAB>SUMMARY<TAB>BODY" (line breaks in them as
// spaces). Runs until SIGTERM.

#include "platform/termination_signals.h"

#include "support/fake_notification_server.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace vantle;

namespace {

QByteArray oneLine(QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8(); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::quitOnTerminationSignals();
    test::FakeNotificationServer server(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    if (!server.isRegistered()) {
        std::fprintf(stderr, "notification_stand_in: cannot own org.freedesktop.Notifications\n");
        return 1;
    }
    // The server answers on a thread of its own; what it kept is printed from here.
    qsizetype printed = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto received = server.received();
        for (; printed < received.size(); ++printed) {
            const auto& n = received[printed];
            std::printf("notification\t%s\t%s\n", oneLine(n.summary).constData(), oneLine(n.body).constData());
        }
        std::fflush(stdout);
    });
    poll.start(100);
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
