// A desktop panel for benchmarks that measure the program from outside: the
// test stand-ins for the StatusNotifierWatcher and a host, on the session bus
// of $DBUS_SESSION_BUS_ADDRESS. Like a panel, it reads the item's tooltip or
// icon again whenever the item announces a new one (the label comes with its
// signal). Prints "ready" once the host is registered, so a program started
// after that line takes the StatusNotifierItem path, and "item NAME" once an
// item has registered. Runs until SIGTERM.

#include "platform/termination_signals.h"

#include "support/fake_status_notifier_host.h"
#include "support/fake_status_notifier_watcher.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace vantle;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::quitOnTerminationSignals();

    test::FakeStatusNotifierWatcher watcher;
    if (!watcher.isRunning()) {
        std::fprintf(stderr, "status_notifier_panel: cannot own the watcher's name on the session bus\n");
        return 1;
    }
    test::FakeStatusNotifierHost host;
    if (watcher.registeredHosts().isEmpty()) {
        std::fprintf(stderr, "status_notifier_panel: the host did not register with the watcher\n");
        return 1;
    }

    QString item;
    QObject::connect(&host, &test::FakeStatusNotifierHost::itemSignalHeard, &host, [&](const QString& name) {
        if (name == QLatin1String("NewToolTip")) {
            host.toolTip(item);
        } else if (name == QLatin1String("NewIcon")) {
            host.iconPixmap(item);
        }
    });
    // The watcher serves its own thread; the first item to register is the one listened to.
    QTimer waitForItem;
    QObject::connect(&waitForItem, &QTimer::timeout, &host, [&] {
        const QStringList items = watcher.registeredItems();
        if (items.isEmpty()) return;
        waitForItem.stop();
        item = items.constFirst();
        host.listenTo(item);
        std::printf("item %s\n", qPrintable(item));
        std::fflush(stdout);
    });
    waitForItem.start(50);

    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
