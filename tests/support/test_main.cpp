// Shared entry point of every test program: a private temp home (so no test
// touches the user's settings), then the Qt application, then the tests.
#include "foundation/pinned_session.h"
#include "ui_kit/application_style.h"
#include "updater/update_checker.h"
#include "updater/update_status_store.h"

#include "support/library_leak_suppression.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    static QTemporaryDir home(QDir::tempPath() + "/vantle-test-XXXXXX");
    const QByteArray root = home.path().toUtf8();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QDir().mkpath(home.path() + "/runtime");
        QFile::setPermissions(home.path() + "/runtime",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    }
    // Without a display (test discovery runs without the test's environment;
    // a plain ctest run may have no X server) never reach for one: the X
    // tests then skip.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform == "xcb") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    // The widgets look as in the program, in whichever appearance a test sets.
    vantle::ApplicationStyle::install();
    // The updater reaches no host unless a test serves one: the pages that
    // fetch the what's-new note get an immediate refusal, never the internet.
    // Made after the application and never destroyed, as the shared session is.
    static auto* noHosts = new vantle::PinnedSession({});
    vantle::UpdateChecker::useServer(noHosts);
    // A test program is some hundred megabytes: the shown checksum is of a small stand-in.
    vantle::UpdateStatusStore::setExecutablePath(QStringLiteral("/bin/true"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
