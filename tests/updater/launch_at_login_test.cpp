/*
 * Turns launch at login on and off, then compares three views of the result: the return value, the
 * autostart entry on disk and the stored setting. The fixture sandboxes the settings and deletes
 * the entry file afterwards. The refusal texts are computed from a path alone, so that test runs
 * without the fixture.
 */
#include "updater/launch_at_login.h"

#include "platform/autostart_entry.h"
#include "settings/settings_keys.h"

#include "support/defaults_sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace vantle {
namespace {

class LaunchAtLoginTest : public test::DefaultsSandbox {
protected:
    void TearDown() override {
        // The result is ignored because there may be no file: the program-path test never
        // registers anything.
        QFile::remove(platform::AutostartEntry::filePath());
        test::DefaultsSandbox::TearDown();
    }
    // An empty optional equals neither true nor false, so comparing with false also proves that a
    // value was written.
    static std::optional<bool> stored() { return defaults().boolValue(SettingsKeys::launchAtLogin); }
};

TEST_F(LaunchAtLoginTest, RegistersTheRunningProgramAndStoresOnlyWhatWasApplied) {
    ASSERT_TRUE(LaunchAtLogin::setLaunchAtLogin(true));
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    EXPECT_EQ(stored(), true);
    QFile file(platform::AutostartEntry::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(file.readAll())
            .contains("Exec=\"" + QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath() + "\""));

    ASSERT_TRUE(LaunchAtLogin::setLaunchAtLogin(false));
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_EQ(stored(), false);

    // Off again while nothing is registered: refused, and the stored choice stays.
    defaults().setBool(SettingsKeys::launchAtLogin, true);
    // True was planted just above, so a refused call that still wrote false would show up here.
    EXPECT_FALSE(LaunchAtLogin::setLaunchAtLogin(false));
    EXPECT_EQ(stored(), true);
}

// The switch flipped back with no word when the program's path could not be
// carried by the autostart entry.
TEST(LaunchAtLogin, APathTheEntryCannotCarrySaysWhy) {
    // A space is accepted; the entry puts the path in quotes.
    EXPECT_TRUE(LaunchAtLogin::refusalText("/opt/Vantle 2/vantle").isEmpty());
    EXPECT_TRUE(LaunchAtLogin::refusalText("/home/ann/Vantle 100%/vantle").contains("\u201C%\u201D"));
    EXPECT_TRUE(LaunchAtLogin::refusalText("/home/ann/a\nb/vantle").contains("control character"));
    EXPECT_TRUE(LaunchAtLogin::refusalText(LaunchAtLogin::programPath()).isEmpty())
        << "these tests run from a plain path";
}

TEST_F(LaunchAtLoginTest, TheProgramPathIsItsRealPath) {
    EXPECT_EQ(LaunchAtLogin::programPath(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

}  // namespace
}  // namespace vantle
