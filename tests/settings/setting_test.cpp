// A setting reads what is stored under its key, or its default for anything
// it cannot read, writes the stored form earlier versions wrote, and tells
// its followers of its own key's changes only.
#include "settings/setting.h"
#include "settings/settings_keys.h"
#include "support/defaults_sandbox.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace vantle {
namespace {

using SettingTest = test::DefaultsSandbox;

TEST_F(SettingTest, AnythingUnreadableIsTheDefault) {
    const Setting<bool>& weather = SettingsKeys::showWeather;
    EXPECT_TRUE(weather.value());
    // Asking for the value must not store the default: after value() there is still nothing under
    // the key.
    EXPECT_FALSE(weather.stored());
    defaults().setString(weather.key(), "false");
    EXPECT_TRUE(weather.value()) << "a text is not a switch";
    // Being stored and being readable are separate questions. The text counts as stored even
    // though value() falls back to the default.
    EXPECT_TRUE(weather.isStored());
    defaults().setBool(weather.key(), false);
    EXPECT_FALSE(weather.value());

    // An enumeration reads its exact raw value only.
    const Setting<MenuBarLayout>& layout = SettingsKeys::menuBarLayout;
    // "Combined" differs from a valid raw value only in its capital, so these rows also rule out
    // matching that ignores case.
    for (const char* unknown : {"Combined", "diagonal", ""}) {
        defaults().setString(layout.key(), unknown);
        EXPECT_EQ(layout.value(), MenuBarLayout::inline_) << unknown;
        EXPECT_EQ(layout.storedText(), unknown) << "the text itself stays readable";
    }
    defaults().setString(layout.key(), "combined");
    EXPECT_EQ(layout.value(), MenuBarLayout::combined);
    // A number is not taken as an enumerator's position: 1 falls back to the default layout like
    // any other unreadable entry.
    defaults().setInteger(layout.key(), 1);
    EXPECT_EQ(layout.value(), MenuBarLayout::inline_);
    EXPECT_EQ(layout.storedText(), "inline") << "no text stored: the default's";

    const Setting<double>& limit = SettingsKeys::uiCpuGreenMax;
    defaults().setInteger(limit.key(), 55);
    EXPECT_EQ(limit.value(), 55) << "a whole number is a number";
}

// Values go in through the setting and are read back from the store by key with the getter for the
// expected type. A wrong stored form therefore cannot be hidden by a setting that reads its own
// mistake back correctly.
TEST_F(SettingTest, WritesTheStoredFormOfEachType) {
    SettingsKeys::uiStyle.set(MonitorUIStyle::glassdeck);
    EXPECT_EQ(defaults().stringValue(SettingsKeys::uiStyle), "glassdeck");
    SettingsKeys::appearanceMode.set(AppAppearanceMode::miniLED);
    EXPECT_EQ(defaults().stringValue(SettingsKeys::appearanceMode), rawValue(AppAppearanceMode::miniLED));
    SettingsKeys::soloMode.set(true);
    EXPECT_EQ(defaults().boolValue(SettingsKeys::soloMode), true);
    SettingsKeys::batteryLastNotify10.set(1.5e9);
    EXPECT_EQ(defaults().doubleValue(SettingsKeys::batteryLastNotify10), 1.5e9);
    SettingsKeys::menuBarSlots.set({"cpu", "temp"});
    EXPECT_EQ(defaults().stringListValue(SettingsKeys::menuBarSlots), QStringList({"cpu", "temp"}));
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    SettingsKeys::powerReceiptSessionStart.set(start);
    EXPECT_EQ(defaults().dateValue(SettingsKeys::powerReceiptSessionStart), start);
    SettingsKeys::soloMode.remove();
    EXPECT_FALSE(defaults().contains(SettingsKeys::soloMode));

    // A key of a family is its prefix and the name.
    SettingsKeys::panelVisible(QStringLiteral("gpu")).set(false);
    EXPECT_EQ(defaults().boolValue(QStringLiteral("kelvas.panelVisible.gpu")), false);
    EXPECT_TRUE(SettingsKeys::panelVisible(QStringLiteral("disk")).value());
}

TEST_F(SettingTest, FollowersHearTheirOwnKeysWithTheNewValue) {
    auto context = std::make_unique<QObject>();
    QList<MenubarDensity> heard;
    int layoutOrSlots = 0;
    // Both callbacks hold references to locals declared after context, which would be destroyed
    // before it. The reset further down ends the callbacks while those locals still exist.
    SettingsKeys::uiDensity.onChange(context.get(), [&heard](MenubarDensity density) { heard.append(density); });
    onAnySettingChange(
        context.get(), [&layoutOrSlots] { ++layoutOrSlots; }, SettingsKeys::menuBarLayout, SettingsKeys::menuBarSlots);

    SettingsKeys::uiDensity.set(MenubarDensity::compact);
    SettingsKeys::uiAccent.set(AccentPreset::pink);
    // This write bypasses the setting and must still be heard. "roomy" is no density, so followers
    // receive the default, comfortable.
    defaults().setString(SettingsKeys::uiDensity, "roomy");
    SettingsKeys::uiDensity.remove();
    // Compact comes from set, the first comfortable from "roomy" and the second from the removal.
    // The last two carry the same value, so a follower is told of each change to the entry, even
    // if the resulting value stays the same. The accent change adds nothing. No event loop runs in
    // between, so delivery has to be immediate.
    EXPECT_EQ(heard, (QList<MenubarDensity>{MenubarDensity::compact, MenubarDensity::comfortable,
                                            MenubarDensity::comfortable}));

    SettingsKeys::menuBarLayout.set(MenuBarLayout::minimal);
    SettingsKeys::menuBarSlots.set({"cpu"});
    SettingsKeys::menuBarMode.set("full");
    // Layout and slots count once each; menuBarMode is not among the followed settings.
    EXPECT_EQ(layoutOrSlots, 2);

    context.reset();
    SettingsKeys::uiDensity.set(MenubarDensity::spacious);
    SettingsKeys::menuBarLayout.set(MenuBarLayout::combined);
    EXPECT_EQ(heard.size(), 3) << "a follower ends with its context";
    EXPECT_EQ(layoutOrSlots, 2);
}

// Asks for defaultValue() rather than value(), so no sandboxed store is needed.
TEST(SettingsKeysDefaults, AreTheOnesEveryReaderAssumes) {
    EXPECT_FALSE(SettingsKeys::soloMode.defaultValue());
    // The list holds pointers because a braced list of the settings themselves would copy them.
    for (const Setting<bool>* shown : {&SettingsKeys::showWeather, &SettingsKeys::showStressUI,
                                       &SettingsKeys::showBenchmarkUI, &SettingsKeys::showNetworkUI}) {
        EXPECT_TRUE(shown->defaultValue()) << shown->key().toStdString();
    }
    // Matches the style test, where currentMonitorUIStyle gives legacy when nothing is stored.
    EXPECT_EQ(SettingsKeys::uiStyle.defaultValue(), MonitorUIStyle::legacy);
    EXPECT_EQ(SettingsKeys::menuBarLayout.defaultValue(), MenuBarLayout::inline_);
    EXPECT_EQ(SettingsKeys::idleProfile.defaultValue(), IdleProfile::aggressive);
    EXPECT_EQ(SettingsKeys::whisperSensitivity.defaultValue(), WhisperSensitivity::normal);
    EXPECT_FALSE(SettingsKeys::whisperMode.defaultValue());
    EXPECT_TRUE(SettingsKeys::compileFarmMode.defaultValue());
    EXPECT_TRUE(SettingsKeys::politePeer.defaultValue());
}

}  // namespace
}  // namespace vantle
