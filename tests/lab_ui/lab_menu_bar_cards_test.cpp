/*
 * Tests the two Lab cards tied to the menu bar: weather, whose switch is a menu bar slot, and
 * whisper, whose picker and switch are stored settings. Each control is driven both ways, by using
 * it and reading what was stored, and by changing the setting elsewhere and reading the control.
 * The recording host counts whisper refreshes and an observer counts menu bar notifications, so a
 * missing or doubled reaction shows up as a wrong count.
 */
#include "lab_ui/lab_weather_card.h"
#include "lab_ui/lab_whisper_card.h"

#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "sampling/cpu_monitor.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "ui_kit/role_label.h"
#include "ui_kit/segmented_picker.h"
#include "ui_kit/settings_switch.h"

#include "recording_card_host.h"
#include "support/view_test_support.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using platform::ThermalState;
using Kind = ThermalWeatherKind;

class LabMenuBarCards : public test::ViewTest {};

TEST_F(LabMenuBarCards, TheWeatherLine) {
    EXPECT_EQ(LabWeatherCard::headline(Kind::breezy), "◔ Breezy");
    EXPECT_EQ(LabWeatherCard::headline(Kind::storm), "● Storm");
    for (Kind kind : {Kind::heatwave, Kind::storm})
        EXPECT_EQ(LabWeatherCard::headlineColor(kind), ThemePalette::orange());
    // An invalid QColor means that these kinds ask for no colour of their own.
    for (Kind kind : {Kind::clear, Kind::breezy, Kind::humid})
        EXPECT_FALSE(LabWeatherCard::headlineColor(kind).isValid());
    EXPECT_EQ(LabWeatherCard::detail(63.4, 41.6, ThermalState::Fair), "63°C · CPU 42% · FAIR");
    // A state outside the named ones must still give a line, with UNKNOWN in place of the name.
    EXPECT_EQ(LabWeatherCard::detail(40, 5, static_cast<ThermalState>(7)), "40°C · CPU 5% · UNKNOWN");
}

TEST_F(LabMenuBarCards, TheWeatherSwitchIsTheMenuBarSlot) {
    test::RecordingCardHost host;
    // Weather is made the sole slot, so switching it off would leave the menu bar with none; that
    // is the case in which cpu steps in.
    MenuBarConfig::setSlots({MenuBarSlot::weather});
    LabWeatherCard card(host, CPUMonitor::shared());
    EXPECT_EQ(card.headlineLabel()->text(), "○ Clear");
    EXPECT_TRUE(card.menuBarSwitch()->isChecked());
    EXPECT_EQ(card.menuBarSwitch()->text(), "Show weather in menubar");

    card.menuBarSwitch()->click();
    EXPECT_EQ(MenuBarConfig::slots(), QList<MenuBarSlot>{MenuBarSlot::cpu}) << "weather alone falls back to cpu";
    EXPECT_FALSE(card.menuBarSwitch()->isChecked());
    card.menuBarSwitch()->click();
    EXPECT_TRUE(MenuBarConfig::isEnabled(MenuBarSlot::weather));

    MenuBarConfig::setSlot(MenuBarSlot::weather, false);  // elsewhere: the switch follows
    EXPECT_FALSE(card.menuBarSwitch()->isChecked());
}

TEST_F(LabMenuBarCards, TheSensitivityPickerShowsWhatIsStoredAndWritesTheChoice) {
    // The index is the segment's place in the picker, and -1 means no segment is selected. An
    // unknown word is shown that way and not passed off as normal.
    const std::pair<const char*, int> segments[] = {{"chill", 0}, {"normal", 1}, {"paranoid", 2}, {"loud", -1}};
    for (const auto& [raw, index] : segments) EXPECT_EQ(LabWhisperCard::segmentFor(raw), index) << raw;

    test::RecordingCardHost host;
    {
        // This card lives in its own scope, so it is gone before the stored word changes and the
        // next card reads that word while being built.
        LabWhisperCard card(host);
        EXPECT_EQ(card.sensitivityPicker()->currentIndex(), 1) << "absent reads as normal";
        EXPECT_EQ(card.sensitivityPicker()->titles(), (QStringList{"Chill", "Normal", "Paranoid"}));
    }
    platform::UserDefaults::shared().setString(SettingsKeys::whisperSensitivity, "loud");
    LabWhisperCard card(host);
    EXPECT_EQ(card.sensitivityPicker()->currentIndex(), -1);
    // Emitting the signal takes the place of a user's choice. The card must store the value and
    // ask for one refresh.
    Q_EMIT card.sensitivityPicker()->activated(2);
    EXPECT_EQ(SettingsKeys::whisperSensitivity.value(), WhisperSensitivity::paranoid);
    EXPECT_EQ(host.whisperRefreshes, 1);
    SettingsKeys::whisperSensitivity.set(WhisperSensitivity::chill);  // elsewhere
    EXPECT_EQ(card.sensitivityPicker()->currentIndex(), 0);
}

TEST_F(LabMenuBarCards, TheWhisperSwitchActsOnChangesOnly) {
    test::RecordingCardHost host;
    int posts = 0;
    QObject context;
    // Observing starts before the card exists, so a notification posted while it is built or first
    // shown would be counted as well.
    platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &context,
                                                       [&posts](const platform::Notification&) { ++posts; });
    LabWhisperCard card(host);
    card.resize(360, 200);
    card.show();
    EXPECT_EQ(host.whisperRefreshes, 0) << "nothing runs when the card is first shown";
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(card.whisperSwitch()->isChecked());
    EXPECT_EQ(card.whisperSwitch()->text(), "Whisper when calm");

    card.whisperSwitch()->click();
    EXPECT_TRUE(SettingsKeys::whisperMode.value());
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(host.whisperRefreshes, 1);

    // Writing the value already stored must not cause another refresh; the switch reacts to a
    // change of value, not to a write.
    SettingsKeys::whisperMode.set(true);  // no change
    EXPECT_EQ(host.whisperRefreshes, 1);
    SettingsKeys::whisperMode.set(false);  // a preset, Settings
    EXPECT_FALSE(card.whisperSwitch()->isChecked());
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(host.whisperRefreshes, 2);

    card.setStatus("Menubar: quiet (calm)");
    EXPECT_EQ(card.statusLabel()->text(), "Menubar: quiet (calm)");
}

}  // namespace
}  // namespace vantle
