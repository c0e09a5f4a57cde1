#include "platform/display_session.h"
#include "platform/open_file_limit.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "platform/uncaught_exception_logger.h"
#include "platform/user_defaults.h"
#include "shell/app_delegate.h"

#include <QApplication>

#include <cstdio>

using namespace vantle;

namespace {

int refuseToStart(const QString& reason) {
    std::fprintf(stderr, "vantle: %s\n", qPrintable(reason));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    platform::installUncaughtExceptionLogger();
    // Before anything opens a file: GLib's wakeup pipe at start needs two.
    platform::raiseOpenFileLimit();
    if (const QString reason = platform::whyNoDisplay(argc, argv); !reason.isEmpty()) return refuseToStart(reason);
    // The program's repaints are small: a rolling number, a bar. Through X
    // shared memory each one first waits for the X server to have read the
    // last one, a round trip that costs more than sending those few pixels.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantle");
    // Closing the main window never quits: the status item stays.
    QApplication::setQuitOnLastWindowClosed(false);

    // One program per user: a second launch shows the running one's window.
    platform::SingleInstance instance("vantle");
    switch (instance.claim()) {
    case platform::SingleInstance::Claim::handedOver: return 0;
    case platform::SingleInstance::Claim::failed: return refuseToStart(instance.failure());
    case platform::SingleInstance::Claim::primary: break;
    }

    platform::quitOnTerminationSignals();
    platform::UserDefaults::shared();
    AppDelegate delegate;
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &delegate,
                     &AppDelegate::applicationShouldHandleReopen);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
