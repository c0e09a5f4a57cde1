/*
 * Operates the general page's switches, pickers and buttons and checks what each changes beyond
 * the page: the autostart file, the stored defaults, the log, the battery and compile farm
 * services and the clipboard. The autostart tests treat the entry on disk as the truth and the
 * stored key as a record of what the user applied, so the two may differ. Files and developer mode
 * outlast a test, so the fixture clears them in TearDown.
 */
#include "settings_ui/settings_general_section.h"

#include "battery/low_battery_automation.h"
#include "lab/compile_farm_detector.h"
#include "platform/autostart_entry.h"
#include "platform/user_defaults.h"
#include "settings/developer_mode_store.h"
#include "settings/settings_keys.h"
#include "ui_kit/segmented_picker.h"
#include "tools/cli_integration.h"
#include "ui_kit/settings_switch.h"
#include "updater/launch_at_login.h"

#include "support/event_loop.h"
#include "support/view_test_support.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

class GeneralPageTest : public test::ViewTest {
protected:
    void TearDown() override {
        // The entry's path holds a file after one test and a folder after another. QFile::remove
        // deals with the first and rmdir with the second, which has to be empty; the call that
        // does not fit simply fails.
        QFile::remove(platform::AutostartEntry::filePath());
        QDir().rmdir(platform::AutostartEntry::filePath());
        DeveloperModeStore::shared().setIsEnabled(false);
        test::ViewTest::TearDown();
    }
    // The hinted size is applied before the segment's rectangle is read, so that the click lands
    // inside the segment.
    static void press(SegmentedPicker* picker, int index) {
        picker->resize(picker->sizeHint());
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(index).center().toPoint());
    }
};

TEST_F(GeneralPageTest, TheLaunchAtLoginSwitchMakesAndRemovesTheAutostartEntry) {
    SettingsGeneralSection page;
    EXPECT_FALSE(page.launchAtLoginSwitch()->isChecked()) << "fresh: follows the missing entry";

    QTest::mouseClick(page.launchAtLoginSwitch(), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(platform::AutostartEntry::filePath()));
    EXPECT_EQ(defaults().boolValue(SettingsKeys::launchAtLogin), true);
    QTest::mouseClick(page.launchAtLoginSwitch(), Qt::LeftButton);
    // Off removes the file, but the key stays, holding false.
    EXPECT_FALSE(QFile::exists(platform::AutostartEntry::filePath()));
    EXPECT_EQ(defaults().boolValue(SettingsKeys::launchAtLogin), false);

    // The page shown again reads the entry itself, and registers nothing for it.
    platform::AutostartEntry::registerProgram("/opt/elsewhere/vantle");
    // Hiding and showing makes the page read the entry again. The entry now names another program,
    // so a page that registered itself on the way would overwrite that Exec line and be caught
    // below.
    page.hide();
    page.show();
    EXPECT_TRUE(page.launchAtLoginSwitch()->isChecked());
    QFile entry(platform::AutostartEntry::filePath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("Exec=\"/opt/elsewhere/vantle\""));
    // The switch is now on while the key still says false: following the entry must not take the
    // path of a user's click.
    EXPECT_EQ(defaults().boolValue(SettingsKeys::launchAtLogin), false) << "nothing was applied";
}

TEST_F(GeneralPageTest, ARefusedRegistrationSpringsBackWithoutAnotherTry) {
    // A folder where the entry belongs: neither written over nor removed, even by root.
    ASSERT_TRUE(QDir().mkpath(platform::AutostartEntry::filePath()));

    SettingsGeneralSection page;
    QTest::mouseClick(page.launchAtLoginSwitch(), Qt::LeftButton);
    EXPECT_FALSE(page.launchAtLoginSwitch()->isChecked()) << "springs back";
    EXPECT_TRUE(page.launchAtLoginSwitch()->hint().isEmpty()) << "the path is fine: nothing to say of it";
    EXPECT_TRUE(QFileInfo(platform::AutostartEntry::filePath()).isDir());
    // Asks whether the key exists, since a stored false would be wrong here as well.
    EXPECT_FALSE(defaults().contains(SettingsKeys::launchAtLogin)) << "nothing applied, nothing stored";
}

TEST_F(GeneralPageTest, IdleProfileBatteryCompileFarmAndDeveloperSwitchesWriteWhereTheyLive) {
    // Turned on before the profile changes so that they reach the log read below.
    DeveloperModeStore::shared().setVerboseLogging(true);
    SettingsGeneralSection page;
    EXPECT_EQ(page.idleProfilePicker()->currentIndex(), 0);
    // Index 0 already shows on a fresh page, so the other profile is chosen first; going back is
    // then a real change that must store "aggressive" rather than drop the key.
    press(page.idleProfilePicker(), 1);
    EXPECT_EQ(defaults().stringValue(SettingsKeys::idleProfile), "balanced");
    press(page.idleProfilePicker(), 0);
    EXPECT_EQ(defaults().stringValue(SettingsKeys::idleProfile), "aggressive") << "stored, never removed";
    // Pending lines have to be in the file before it is opened and searched.
    DeveloperModeStore::shared().flushLog();
    QFile log(DeveloperModeStore::logFileURL());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("[monitor] idle profile → balanced"));
    DeveloperModeStore::shared().setVerboseLogging(false);

    for (SettingsSwitch* toggle : page.lowBatterySwitches()) EXPECT_TRUE(toggle->isChecked());
    // The second switch is the notification one. Both the key and the automation that reads it are
    // checked.
    QTest::mouseClick(page.lowBatterySwitches().at(1), Qt::LeftButton);
    EXPECT_EQ(defaults().boolValue(SettingsKeys::batteryLowNotify), false);
    EXPECT_FALSE(LowBatteryAutomation::shared().notifyEnabled());

    EXPECT_TRUE(CompileFarmDetector::isModeOn()) << "absent means on";
    // The switch may be null, and a click on it would crash the whole run instead of failing one
    // test.
    ASSERT_NE(page.compileFarmSwitch(), nullptr);
    QTest::mouseClick(page.compileFarmSwitch(), Qt::LeftButton);
    EXPECT_EQ(defaults().boolValue(SettingsKeys::compileFarmMode), false);
    // The switch acts on the running detector as well as the key: off stops it, on starts it
    // again.
    EXPECT_FALSE(CompileFarmDetector::shared().isStarted());
    QTest::mouseClick(page.compileFarmSwitch(), Qt::LeftButton);
    EXPECT_TRUE(CompileFarmDetector::shared().isStarted());
    // Missing and unusable values differ: without the key the mode is on, with a string where a
    // boolean belongs it is off.
    defaults().setString(SettingsKeys::compileFarmMode, "yes");
    EXPECT_FALSE(CompileFarmDetector::isModeOn()) << "an object of another type reads as off";

    QTest::mouseClick(page.developerModeSwitch(), Qt::LeftButton);
    EXPECT_TRUE(DeveloperModeStore::shared().isEnabled());
    EXPECT_EQ(defaults().boolValue(SettingsKeys::developerModeEnabled), true);
}

TEST_F(GeneralPageTest, VersionInstallLocationAndTheCommandLineToolsInstructions) {
    SettingsGeneralSection page;
    EXPECT_EQ(page.versionText(), "v1.5.8");
    EXPECT_EQ(page.installLocationText(), LaunchAtLogin::programPath());

    page.show();
    // The alert must open without blocking, as the click has to return while it is still up for
    // the checks that follow.
    QTest::mouseClick(page.cliButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kelvas") << "the word, not the install command";
    ASSERT_NE(page.cliAlert(), nullptr);
    EXPECT_EQ(page.cliAlert()->text(), "Paste into Terminal");
    const QString info = page.cliAlert()->informativeText();
    EXPECT_TRUE(
        info.startsWith("The command is on your clipboard. Open Terminal, paste, and press Return:\n\nkelvas\n\n"));
    EXPECT_EQ(info, SettingsGeneralSection::cliInstructionsText());
    // Whether an install command exists depends on the build, so the test takes the branch that
    // fits: either the text ends with the command or it says there is none.
    if (const auto install = CLIIntegration::installCommand()) {
        EXPECT_TRUE(info.endsWith("\n\n" + *install));
    } else {
        EXPECT_TRUE(info.contains("This build offers no installer command")) << "never an unchecked download";
    }
    page.cliAlert()->accept();
    // The page lets go of the alert some time after it is accepted, so the pointer is polled while
    // events run.
    EXPECT_TRUE(test::spinUntil([&] { return page.cliAlert() == nullptr; }));
}

}  // namespace
}  // namespace vantle
