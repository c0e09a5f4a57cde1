/*
 * Pins the texts and data attached to three menu bar enumerations: slots, layouts and presets. The
 * table tests walk hand-written rows in both directions, value to text and text back to value, and
 * then feed in texts that parsing must reject. Slots also carry a short label and a list of what
 * is offered, while presets also carry the slots and the layout they stand for. Because the rows
 * are not generated from the enumerations, a new enumerator goes unchecked until it gets a row.
 */
#include "settings/menu_bar_layout.h"
#include "settings/menu_bar_preset.h"
#include "settings/menu_bar_slot.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using S = MenuBarSlot;

TEST(MenuBarSlot, RawValuesLabelsAndTitleKeysRoundTrip) {
    const struct {
        MenuBarSlot slot;
        const char* raw;
        const char* label;
        const char* key;
    } cases[] = {
        {S::cpu, "cpu", "CPU", "slot.cpu"},
        {S::temp, "temp", "TEMP", "slot.temp"},
        {S::ram, "ram", "RAM", "slot.ram"},
        {S::power, "power", "PWR", "slot.power"},
        {S::network, "network", "NET", "slot.network"},
        {S::battery, "battery", "BAT", "slot.battery"},
        {S::btc, "btc", "BTC", "slot.btc"},
        {S::weather, "weather", "WX", "slot.weather"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rawValue(c.slot), QString::fromUtf8(c.raw));
        // An empty parse result compares unequal to every slot, so this one check catches both a
        // rejected text and a wrong slot.
        EXPECT_EQ(menuBarSlotFromRawValue(QString::fromUtf8(c.raw)), c.slot) << c.raw;
        EXPECT_EQ(shortLabel(c.slot), QString::fromUtf8(c.label)) << c.raw;
        EXPECT_EQ(titleKey(c.slot), QString::fromUtf8(c.key)) << c.raw;
    }
    // Parsing is exact. The label "CPU" differs from the raw value by case alone, " cpu" shows
    // that nothing is trimmed, and "slot.cpu" is the title key.
    for (const char* unknown : {"CPU", " cpu", "gpu", "slot.cpu", ""}) {
        EXPECT_FALSE(menuBarSlotFromRawValue(QString::fromUtf8(unknown))) << unknown;
    }
}

TEST(MenuBarSlot, WeatherIsOfferedOnlyInPrereleaseBuilds) {
    const QList<MenuBarSlot> stable{S::cpu, S::temp, S::ram, S::power, S::network, S::battery, S::btc};
    EXPECT_EQ(menuBarSlotOfferedCases(false), stable);
    // List equality includes order, so weather has to come after the seven stable slots.
    EXPECT_EQ(menuBarSlotOfferedCases(true), stable + QList<MenuBarSlot>{S::weather});
    EXPECT_TRUE(menuBarSlotOfferedCases().contains(S::weather));
}

TEST(MenuBarLayout, RawValuesAndTitleKeys) {
    const struct {
        MenuBarLayout layout;
        const char* raw;
        const char* key;
    } cases[] = {
        {MenuBarLayout::combined, "combined", "layout.compact"},
        {MenuBarLayout::inline_, "inline", "layout.inline"},
        {MenuBarLayout::minimal, "minimal", "layout.minimal"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rawValue(c.layout), QString::fromUtf8(c.raw));
        EXPECT_EQ(menuBarLayoutFromRawValue(QString::fromUtf8(c.raw)), c.layout) << c.raw;
        EXPECT_EQ(titleKey(c.layout), QString::fromUtf8(c.key)) << c.raw;
    }
    // "compact" occurs in the title key of combined ("layout.compact") but is not its raw value,
    // so it must not parse.
    EXPECT_FALSE(menuBarLayoutFromRawValue(QStringLiteral("compact")));
}

TEST(MenuBarPreset, PresetsCarryTheirSlotsAndLayout) {
    const struct {
        MenuBarPreset preset;
        const char* raw;
        const char* key;
        QList<MenuBarSlot> slots;
        MenuBarLayout layout;
    } cases[] = {
        {MenuBarPreset::laptop,
         "laptop",
         "menubar.preset.laptop",
         {S::cpu, S::temp, S::battery},
         MenuBarLayout::inline_},
        {MenuBarPreset::desktop,
         "desktop",
         "menubar.preset.desktop",
         {S::cpu, S::temp, S::ram, S::network},
         MenuBarLayout::inline_},
        {MenuBarPreset::minimal, "minimal", "menubar.preset.minimal", {S::cpu}, MenuBarLayout::minimal},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rawValue(c.preset), QString::fromUtf8(c.raw));
        EXPECT_EQ(menuBarPresetFromRawValue(QString::fromUtf8(c.raw)), c.preset) << c.raw;
        EXPECT_EQ(titleKey(c.preset), QString::fromUtf8(c.key)) << c.raw;
        // Order counts here too: laptop must give cpu, temp, battery in that sequence.
        EXPECT_EQ(presetSlots(c.preset), c.slots) << c.raw;
        EXPECT_EQ(presetLayout(c.preset), c.layout) << c.raw;
    }
    EXPECT_FALSE(menuBarPresetFromRawValue(QStringLiteral("custom")));
}

}  // namespace
}  // namespace vantle
