/*
 * Points the home and XDG variables at a temporary directory before creating the QApplication, so
 * that what Qt looks up through them lands there.
 */
#include "support/fuzz_application.h"

#include <QApplication>
#include <QTemporaryDir>

namespace vantle::fuzz {

void startApplication() {
    static QTemporaryDir* home = new QTemporaryDir;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        qputenv(variable, home->path().toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication holds argc by reference and uses argv for its whole life, so both must outlive
    // this call.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // for the whole process
}

}  // namespace vantle::fuzz
