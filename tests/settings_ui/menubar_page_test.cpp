/*
 * Tests the menu bar page's slot switches and arrows, its presets with restore and reset, the
 * layout, density and click pickers, and the whisper controls. Clicks go in through the widgets,
 * and results are read from the stored configuration and from the page, which has to follow it. An
 * observer counts the posts about menu bar changes, so a click that should change nothing can be
 * told from one that rewrites the same value. After clicks on slots, restore and reset, events are
 * processed before anything is read.
 */
#include "settings_ui/settings_menubar_section.h"

#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/segmented_picker.h"
#include "ui_kit/settings_switch.h"

#include "support/event_loop.h"
#include "support/view_test_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using Slot = MenuBarSlot;

// Every test starts with comfortable density, the popover on click and the slots cpu and temp; the
// expected lists below are worked out from these.
class MenubarPageTest : public test::ViewTest {
protected:
    void SetUp() override {
        test::ViewTest::SetUp();
        UICustomizationStore::shared().setDensity(MenubarDensity::comfortable);
        UICustomizationStore::shared().setMenubarClick(MenubarClickBehavior::popover);
        MenuBarConfig::setSlots({Slot::cpu, Slot::temp});
        // With no preset and no earlier slots stored, the page starts with no preset highlighted
        // and the restore button hidden, as the preset test expects.
        platform::UserDefaults::shared().remove(SettingsKeys::menuBarLastPreset);
        platform::UserDefaults::shared().remove(SettingsKeys::menuBarPreviousSlots);
        posts = 0;
        // Added after the changes above, and counting into a member of the fixture, which is new
        // for each test.
        platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &observer,
                                                           [this](const platform::Notification&) { ++posts; });
    }
    static void press(SegmentedPicker* picker, int index) {
        picker->resize(picker->sizeHint());
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(index).center().toPoint());
    }
    // Runs the events waiting after a click so that the page can catch up. The tests ask the page
    // for its switches and buttons again afterwards instead of keeping pointers.
    static void settle() { QCoreApplication::processEvents(); }

    QObject observer;
    int posts = 0;
};

TEST_F(MenubarPageTest, SlotsSwitchAndMoveWithThePreviewFollowing) {
    SettingsMenubarSection page;
    EXPECT_EQ(SettingsMenubarSection::enabledSlots(), (QList<Slot>{Slot::cpu, Slot::temp}));
    ASSERT_NE(page.slotSwitch(Slot::ram), nullptr);
    EXPECT_FALSE(page.slotSwitch(Slot::ram)->isChecked());
    EXPECT_EQ(page.moveButton(Slot::ram, -1), nullptr) << "a disabled slot has no arrows";

    QTest::mouseClick(page.slotSwitch(Slot::ram), Qt::LeftButton);
    settle();
    EXPECT_EQ(MenuBarConfig::slots(), (QList<Slot>{Slot::cpu, Slot::temp, Slot::ram})) << "added at the end";
    EXPECT_TRUE(page.slotSwitch(Slot::ram)->isChecked());
    EXPECT_EQ(page.shownPreview(), SettingsMenubarSection::previewText());
    EXPECT_TRUE(page.shownPreview().startsWith("Preview: "));

    // A step of -1 moves the slot one place towards the front: cpu, temp, ram becomes cpu, ram,
    // temp.
    QTest::mouseClick(page.moveButton(Slot::ram, -1), Qt::LeftButton);
    settle();
    EXPECT_EQ(MenuBarConfig::slots(), (QList<Slot>{Slot::cpu, Slot::ram, Slot::temp}));
    // Taken just before the click, so the comparison covers this click alone, whatever was posted
    // earlier.
    const int before = posts;
    QTest::mouseClick(page.moveButton(Slot::cpu, -1), Qt::LeftButton);
    settle();
    EXPECT_EQ(posts, before) << "the first slot's up arrow changes and posts nothing";

    // The last one off leaves cpu alone, also when it was cpu itself.
    MenuBarConfig::setSlots({Slot::cpu});
    SettingsMenubarSection fresh;
    // Clicking the only enabled slot would leave the list empty, so cpu is put back. The click has
    // already flipped the switch, so the page must also turn it on again to match.
    QTest::mouseClick(fresh.slotSwitch(Slot::cpu), Qt::LeftButton);
    settle();
    EXPECT_EQ(MenuBarConfig::slots(), QList<Slot>{Slot::cpu});
    EXPECT_TRUE(fresh.slotSwitch(Slot::cpu)->isChecked());
}

TEST_F(MenubarPageTest, PresetsRestoreAndResetKeepTheirHighlightAndWhatTheyLeave) {
    SettingsMenubarSection page;
    EXPECT_TRUE(page.restoreButton()->isHidden());
    EXPECT_EQ(page.presetPicker()->currentIndex(), -1);

    // This preset sets the slots and the layout together, and its choice makes the restore button
    // appear.
    press(page.presetPicker(), 2);  // minimal
    EXPECT_EQ(MenuBarConfig::slots(), QList<Slot>{Slot::cpu});
    EXPECT_EQ(page.layoutPicker()->currentIndex(), 2);
    EXPECT_EQ(page.presetPicker()->currentIndex(), 2);
    EXPECT_FALSE(page.restoreButton()->isHidden());

    QTest::mouseClick(page.restoreButton(), Qt::LeftButton);
    settle();
    // The slots from SetUp are back, and as they no longer come from the preset its highlight goes
    // too.
    EXPECT_EQ(MenuBarConfig::slots(), (QList<Slot>{Slot::cpu, Slot::temp}));
    EXPECT_EQ(page.presetPicker()->currentIndex(), -1);

    // Click behaviour and density are both moved off their starting values: the reset must put
    // density back to comfortable, index 1, and leave the click behaviour alone.
    press(page.clickPicker(), 1);
    EXPECT_EQ(UICustomizationStore::shared().menubarClick(), MenubarClickBehavior::mainWindow);
    press(page.densityPicker(), 0);
    const int before = posts;
    QTest::mouseClick(page.resetButton(), Qt::LeftButton);
    settle();
    // A lower bound, so further posts during a reset do not fail the test.
    EXPECT_GE(posts - before, 3);
    EXPECT_EQ(UICustomizationStore::shared().density(), MenubarDensity::comfortable);
    // Reset has its own list, with battery added, which differs from the slots set in SetUp, so it
    // cannot be mistaken for a restore.
    EXPECT_EQ(MenuBarConfig::slots(), (QList<Slot>{Slot::cpu, Slot::temp, Slot::battery}));
    EXPECT_EQ(UICustomizationStore::shared().menubarClick(), MenubarClickBehavior::mainWindow) << "left as it was";
    EXPECT_EQ(page.densityPicker()->currentIndex(), 1);
    EXPECT_FALSE(page.restoreButton()->isHidden());

    // A layout picked from the menu is stored; an unknown stored one selects nothing.
    page.layoutPicker()->setCurrentIndex(0);
    // Sent by hand because setCurrentIndex does not emit activated, the signal Qt keeps for a
    // user's choice.
    Q_EMIT page.layoutPicker()->activated(0);
    EXPECT_EQ(MenuBarConfig::layout(), MenuBarLayout::combined);
    platform::UserDefaults::shared().setString(SettingsKeys::menuBarLayout, "diagonal");
    EXPECT_EQ(page.layoutPicker()->currentIndex(), -1);
}

TEST_F(MenubarPageTest, WhisperControlsReadAndWriteTheirKeysAsStored) {
    // Read before anything is written here: sensitivity falls back to "normal" and the mode to
    // off.
    EXPECT_EQ(SettingsKeys::whisperSensitivity.storedText(), "normal");
    EXPECT_FALSE(SettingsKeys::whisperMode.value());
    platform::UserDefaults::shared().setString(SettingsKeys::whisperSensitivity, "loud");
    EXPECT_EQ(SettingsKeys::whisperSensitivity.storedText(), "loud") << "returned unchanged";

    SettingsMenubarSection page;
    ASSERT_NE(page.whisperSwitch(), nullptr) << "this build is a prerelease";
    // "loud" matches no segment, so none is selected; the page neither replaces it nor picks the
    // default, and only a press writes a new value.
    EXPECT_EQ(page.sensitivityPicker()->currentIndex(), -1);
    press(page.sensitivityPicker(), 2);
    EXPECT_EQ(platform::UserDefaults::shared().stringValue(SettingsKeys::whisperSensitivity), "paranoid");
    QTest::mouseClick(page.whisperSwitch(), Qt::LeftButton);
    EXPECT_EQ(platform::UserDefaults::shared().boolValue(SettingsKeys::whisperMode), true);
}

}  // namespace
}  // namespace vantle
