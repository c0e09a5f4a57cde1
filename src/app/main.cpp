#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "platform/uncaught_exception_logger.h"
#include "platform/user_defaults.h"
#include "shell/app_delegate.h"

#include <QApplication>

using namespace vantle;

int main(int argc, char** argv) {
    platform::installUncaughtExceptionLogger();
    // The program's repaints are small: a rolling number, a bar. Through X
    // shared memory each one first waits for the X server to have read the
    // last one, a round trip that costs more than sending those few pixels.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantle");
    // Closing the main window never quits: the status item stays.
    QApplication::setQuitOnLastWindowClosed(false);

    // One program per session: a second launch shows the running one's window.
    platform::SingleInstance instance("vantle");
    if (!instance.isPrimary()) return instance.notifyPrimary() ? 0 : 1;

    platform::quitOnTerminationSignals();
    platform::UserDefaults::shared();
    AppDelegate delegate;
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &delegate,
                     &AppDelegate::applicationShouldHandleReopen);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
