/*
 * Tests MenuBarConfig, whose state lives in the user defaults: the slot list, the layout, the last
 * preset and one saved earlier configuration. A test stores raw values, calls a function, then
 * compares the raw keys and the number of notifications. Reading is tolerant and falls back to
 * defaults, while writing stores plain names. apply() saves the current configuration before it
 * sets a preset, and restorePrevious() exchanges the two.
 */
#include "settings/menu_bar_config.h"

#include "platform/notification_center.h"
#include "support/defaults_sandbox.h"

#include <QObject>

#include <gtest/gtest.h>

#include <string>

namespace vantle {
namespace {

using S = MenuBarSlot;

// The keys are repeated here so that tests can store what the setters would not write, such as
// unknown names or wrong types. Mind the spelling: "menuBarSlots" but "menubar.lastPreset".
const QString kSlots = QStringLiteral("kelvas.menuBarSlots");
const QString kLayout = QStringLiteral("kelvas.menuBarLayout");
const QString kLastPreset = QStringLiteral("kelvas.menubar.lastPreset");
const QString kPreviousSlots = QStringLiteral("kelvas.menubar.previousSlots");
const QString kPreviousLayout = QStringLiteral("kelvas.menubar.previousLayout");
const QString kLegacyMode = QStringLiteral("kelvas.menuBarMode");

// Turns slots into their stored names, so a failure prints text like "cpu,temp".
std::string joined(const QList<MenuBarSlot>& slots) {
    QStringList names;
    for (MenuBarSlot slot : slots) names.append(rawValue(slot));
    return names.join(',').toStdString();
}

// An empty text gives an empty list, not a list with one empty name; the tests use this to store
// an empty list.
QStringList split(const char* csv) { return QString::fromUtf8(csv).split(',', Qt::SkipEmptyParts); }

class MenuBarConfigTest : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        DefaultsSandbox::SetUp();
        // Tests read the count right after a call without running an event loop, so they rely on
        // the notification being delivered during the call.
        platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &m_context,
                                                           [this](const platform::Notification&) { ++posts; });
    }

    static void storeSlots(const char* csv) { defaults().setStringList(kSlots, split(csv)); }
    // The raw stored list, or "<absent>".
    static std::string storedSlots() {
        const auto list = defaults().stringListValue(kSlots);
        // An empty list gives an empty text, so it can be told apart from a missing one.
        return list ? list->join(',').toStdString() : "<absent>";
    }
    static std::string stored(const QString& key) {
        // The list form is tried first, so one helper serves both the list keys and the text keys.
        if (const auto list = defaults().stringListValue(key)) return list->join(',').toStdString();
        return defaults().stringValue(key).value_or(QStringLiteral("<absent>")).toStdString();
    }

    // Raw writes to the defaults do not count: the apply test stores two values first and still
    // expects 2.
    int posts = 0;

private:
    QObject m_context;
};

TEST_F(MenuBarConfigTest, SlotsComeFromTheStoredListElseTheLegacyMode) {
    // A stored list wins if it has at least one known name, then the legacy mode is asked, and
    // last comes "cpu,temp,battery". From "cpu,bogus,CPU,temp,cpu" the unknown names fall out,
    // "CPU" among them because case matters, and the repeated cpu stays. "bogus" alone counts as
    // no list, so the legacy mode "cpuPower" decides.
    const struct {
        const char* list;    // nullptr: nothing stored
        const char* legacy;  // nullptr: nothing stored
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "cpu,temp,battery"},
        {"ram,cpu", nullptr, "ram,cpu"},
        {"ram,cpu", "full", "ram,cpu"},
        {"cpu,bogus,CPU,temp,cpu", nullptr, "cpu,temp,cpu"},
        {"bogus,Temp", nullptr, "cpu,temp,battery"},
        {"bogus", "cpuPower", "cpu,power"},
        {"", "full", "btc,cpu,temp"},
        {nullptr, "full", "btc,cpu,temp"},
        {nullptr, "cpuTemp", "cpu,temp"},
        {nullptr, "cpuOnly", "cpu"},
        {nullptr, "cpuPower", "cpu,power"},
        {nullptr, "battery", "battery"},
        {nullptr, "minimal", "cpu"},
        {nullptr, "Full", "cpu,temp,battery"},
        {nullptr, "", "cpu,temp,battery"},
    };
    for (const auto& c : cases) {
        // Values from the previous row would otherwise still be stored when a row leaves a key
        // out.
        clearDefaults();
        if (c.list) storeSlots(c.list);
        if (c.legacy) defaults().setString(kLegacyMode, QString::fromUtf8(c.legacy));
        EXPECT_EQ(joined(MenuBarConfig::slots()), c.expected)
            << "list=" << (c.list ? c.list : "-") << " legacy=" << (c.legacy ? c.legacy : "-");
    }
}

// The text "cpu" is not taken as a list with one entry.
TEST_F(MenuBarConfigTest, ASlotListOfAnotherTypeFallsBackToTheLegacyMode) {
    defaults().setString(kSlots, QStringLiteral("cpu"));
    defaults().setString(kLegacyMode, QStringLiteral("battery"));
    EXPECT_EQ(joined(MenuBarConfig::slots()), "battery");
    // isEnabled() follows the same fallback as slots(); had the text counted, cpu would be on.
    EXPECT_FALSE(MenuBarConfig::isEnabled(S::cpu));
    EXPECT_TRUE(MenuBarConfig::isEnabled(S::battery));
}

TEST_F(MenuBarConfigTest, UnrecognisedLayoutsAndPresetsReadAsDefaults) {
    // The same text goes under both keys, so a row checks two readings. "minimal" is both a layout
    // and a preset, "desktop" just a preset, so as a layout it reads as inline.
    const struct {
        const char* stored;  // nullptr: nothing stored
        MenuBarLayout layout;
        std::optional<MenuBarPreset> preset;
    } cases[] = {
        {"combined", MenuBarLayout::combined, std::nullopt},
        {"minimal", MenuBarLayout::minimal, MenuBarPreset::minimal},
        {"inline", MenuBarLayout::inline_, std::nullopt},
        {"desktop", MenuBarLayout::inline_, MenuBarPreset::desktop},
        {"laptop", MenuBarLayout::inline_, MenuBarPreset::laptop},
        {"Combined", MenuBarLayout::inline_, std::nullopt},
        {"custom", MenuBarLayout::inline_, std::nullopt},
        {nullptr, MenuBarLayout::inline_, std::nullopt},
    };
    for (const auto& c : cases) {
        clearDefaults();
        if (c.stored) {
            defaults().setString(kLayout, QString::fromUtf8(c.stored));
            defaults().setString(kLastPreset, QString::fromUtf8(c.stored));
        }
        EXPECT_EQ(MenuBarConfig::layout(), c.layout) << (c.stored ? c.stored : "-");
        EXPECT_EQ(MenuBarConfig::lastPreset(), c.preset) << (c.stored ? c.stored : "-");
    }
    // A value of another type reads as the default layout as well.
    defaults().setBool(kLayout, true);
    EXPECT_EQ(MenuBarConfig::layout(), MenuBarLayout::inline_);
}

TEST_F(MenuBarConfigTest, HasPreviousSlotsNeedsANonEmptyList) {
    EXPECT_FALSE(MenuBarConfig::hasPreviousSlots());
    defaults().setStringList(kPreviousSlots, {});
    EXPECT_FALSE(MenuBarConfig::hasPreviousSlots());
    defaults().setString(kPreviousSlots, QStringLiteral("cpu"));
    EXPECT_FALSE(MenuBarConfig::hasPreviousSlots());
    // The names are not checked here, so a list with nothing but unknown names still counts as
    // saved. Restoring such a list gives "cpu".
    defaults().setStringList(kPreviousSlots, {QStringLiteral("bogus")});
    EXPECT_TRUE(MenuBarConfig::hasPreviousSlots());
}

TEST_F(MenuBarConfigTest, SetSlotsWritesRawValuesAndNeverAnEmptyList) {
    defaults().setString(kLegacyMode, QStringLiteral("full"));
    // Repeated slots are written as given.
    MenuBarConfig::setSlots({S::btc, S::btc, S::weather});
    EXPECT_EQ(storedSlots(), "btc,btc,weather");
    // An empty list would read as no list at all, and the legacy mode "full" stored above would
    // bring back "btc,cpu,temp". Writing "cpu" prevents that.
    MenuBarConfig::setSlots({});
    EXPECT_EQ(storedSlots(), "cpu");
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(stored(kLegacyMode), "full");
}

TEST_F(MenuBarConfigTest, SetSlotAddsOnceAndRemovesEveryOccurrence) {
    // Switching on a slot that is present changes nothing, even if it is there twice. Switching
    // off takes out all its entries, and a list emptied that way becomes "cpu", so cpu cannot be
    // removed when it stands alone. With nothing stored, the default list is the starting point
    // and is written together with the new slot.
    const struct {
        const char* start;  // nullptr: nothing stored
        MenuBarSlot slot;
        bool enabled;
        const char* expected;
    } cases[] = {
        {"cpu,temp", S::ram, true, "cpu,temp,ram"},
        {"cpu,temp", S::temp, true, "cpu,temp"},
        {"cpu,temp,cpu", S::cpu, true, "cpu,temp,cpu"},
        {"cpu,temp,cpu", S::cpu, false, "temp"},
        {"battery", S::battery, false, "cpu"},
        {"cpu", S::cpu, false, "cpu"},
        {"cpu", S::ram, false, "cpu"},
        {nullptr, S::ram, true, "cpu,temp,battery,ram"},
    };
    for (const auto& c : cases) {
        clearDefaults();
        if (c.start) storeSlots(c.start);
        posts = 0;
        MenuBarConfig::setSlot(c.slot, c.enabled);
        const std::string label = std::string(c.start ? c.start : "-") + (c.enabled ? " + " : " - ") +
                                  rawValue(c.slot).toStdString();
        EXPECT_EQ(storedSlots(), c.expected) << label;
        // One notification is sent even when the list stays the same, as when ram is switched off
        // in "cpu".
        EXPECT_EQ(posts, 1) << label;
    }
}

TEST_F(MenuBarConfigTest, MoveSwapsTwoEntriesOrDoesNothing) {
    // The entry changes places with the one at its index plus the offset; the entries between do
    // not shift. Moving cpu by 2 in "cpu,temp,battery" gives "battery,temp,cpu", where shifting
    // would give "temp,battery,cpu". With repeated slots the first one moves. A target outside the
    // list or a slot that is not in it leaves everything as it was.
    const struct {
        const char* start;  // nullptr: nothing stored
        MenuBarSlot slot;
        int offset;
        const char* expected;  // nullptr: no write and no notification
    } cases[] = {
        {"cpu,temp,battery", S::temp, 1, "cpu,battery,temp"},
        {"cpu,temp,battery", S::temp, -1, "temp,cpu,battery"},
        {"cpu,temp,battery", S::cpu, 2, "battery,temp,cpu"},
        {"cpu,temp,cpu", S::cpu, 1, "temp,cpu,cpu"},
        {nullptr, S::battery, -1, "cpu,battery,temp"},
        {"cpu,temp,battery", S::cpu, -1, nullptr},
        {"cpu,temp,battery", S::battery, 1, nullptr},
        {"cpu,temp,battery", S::temp, 5, nullptr},
        {"cpu,temp,battery", S::ram, 1, nullptr},
        {nullptr, S::cpu, -1, nullptr},
    };
    for (const auto& c : cases) {
        clearDefaults();
        if (c.start) storeSlots(c.start);
        // Taken before the call so that rows without a change compare with the real state. In the
        // last row that is "<absent>": a refused move must not write the default list.
        const std::string before = storedSlots();
        posts = 0;
        MenuBarConfig::move(c.slot, c.offset);
        const std::string label = std::string(c.start ? c.start : "-") + " " + rawValue(c.slot).toStdString() + " " +
                                  std::to_string(c.offset);
        EXPECT_EQ(storedSlots(), c.expected ? c.expected : before) << label;
        EXPECT_EQ(posts, c.expected ? 1 : 0) << label;
    }
}

TEST_F(MenuBarConfigTest, SetLayoutPostsEvenWhenUnchanged) {
    MenuBarConfig::setLayout(MenuBarLayout::combined);
    EXPECT_EQ(stored(kLayout), "combined");
    MenuBarConfig::setLayout(MenuBarLayout::combined);
    EXPECT_EQ(posts, 2);
    MenuBarConfig::setLayout(MenuBarLayout::inline_);
    // The stored name is "inline"; the underscore of inline_ is there because inline is a C++
    // keyword.
    EXPECT_EQ(stored(kLayout), "inline");
}

TEST_F(MenuBarConfigTest, ApplySavesThePreviousConfigurationAndNamesThePreset) {
    storeSlots("ram,bogus,btc");
    defaults().setString(kLayout, QStringLiteral("combined"));

    MenuBarConfig::apply(MenuBarPreset::minimal);

    EXPECT_EQ(storedSlots(), "cpu");
    EXPECT_EQ(MenuBarConfig::layout(), MenuBarLayout::minimal);
    EXPECT_EQ(MenuBarConfig::lastPreset(), MenuBarPreset::minimal);
    // The list is saved as slots() reads it, so "bogus" is lost and restoring cannot bring it
    // back.
    EXPECT_EQ(stored(kPreviousSlots), "ram,btc");
    EXPECT_EQ(stored(kPreviousLayout), "combined");
    // One apply() notifies observers twice.
    EXPECT_EQ(posts, 2);
}

TEST_F(MenuBarConfigTest, RestorePreviousSwapsBackAndForth) {
    storeSlots("ram,btc");
    defaults().setString(kLayout, QStringLiteral("combined"));
    MenuBarConfig::apply(MenuBarPreset::desktop);
    // Leaves out the notifications sent by apply().
    posts = 0;

    MenuBarConfig::restorePrevious();
    EXPECT_EQ(joined(MenuBarConfig::slots()), "ram,btc");
    EXPECT_EQ(MenuBarConfig::layout(), MenuBarLayout::combined);
    // The restored configuration is no longer the preset, so its name is removed.
    EXPECT_EQ(stored(kLastPreset), "<absent>");
    // The configuration being replaced becomes the saved one, which is what lets a second restore
    // undo the first.
    EXPECT_EQ(stored(kPreviousSlots), "cpu,temp,ram,network");
    EXPECT_EQ(stored(kPreviousLayout), "inline");
    EXPECT_EQ(posts, 2);

    MenuBarConfig::restorePrevious();
    EXPECT_EQ(joined(MenuBarConfig::slots()), "cpu,temp,ram,network");
    EXPECT_EQ(MenuBarConfig::layout(), MenuBarLayout::inline_);
    // The desktop slots are back, but the preset's name is not: restoring does not work out which
    // preset the slots match.
    EXPECT_FALSE(MenuBarConfig::lastPreset());
    EXPECT_EQ(stored(kPreviousSlots), "ram,btc");
    // The counter was not reset in between, so this is two for each restore.
    EXPECT_EQ(posts, 4);
}

TEST_F(MenuBarConfigTest, RestorePreviousReadsWhatItCanOfTheSavedConfiguration) {
    // With no known name left the result is "cpu", not the default list of three. Repeated slots
    // are kept. A missing layout and the unknown "Combined" both give inline.
    const struct {
        const char* previousSlots;
        const char* previousLayout;  // nullptr: nothing stored
        const char* slots;
        MenuBarLayout layout;
    } cases[] = {
        {"bogus", nullptr, "cpu", MenuBarLayout::inline_},
        {"temp,bogus,temp", "minimal", "temp,temp", MenuBarLayout::minimal},
        {"btc", "Combined", "btc", MenuBarLayout::inline_},
    };
    for (const auto& c : cases) {
        clearDefaults();
        storeSlots("ram");
        defaults().setString(kLayout, QStringLiteral("combined"));
        // Stored so that its removal can be seen at the end of the row.
        defaults().setString(kLastPreset, QStringLiteral("laptop"));
        defaults().setStringList(kPreviousSlots, split(c.previousSlots));
        if (c.previousLayout) defaults().setString(kPreviousLayout, QString::fromUtf8(c.previousLayout));

        MenuBarConfig::restorePrevious();
        EXPECT_EQ(storedSlots(), c.slots) << c.previousSlots;
        EXPECT_EQ(MenuBarConfig::layout(), c.layout) << c.previousSlots;
        // The current configuration is saved in full even when the old one could be read just in
        // part.
        EXPECT_EQ(stored(kPreviousSlots), "ram") << c.previousSlots;
        EXPECT_EQ(stored(kPreviousLayout), "combined") << c.previousSlots;
        EXPECT_EQ(stored(kLastPreset), "<absent>") << c.previousSlots;
    }
}

TEST_F(MenuBarConfigTest, RestorePreviousWithoutASavedListDoesNothing) {
    // A missing list and an empty one are treated alike.
    for (bool storeEmptyList : {false, true}) {
        clearDefaults();
        storeSlots("ram");
        defaults().setString(kLastPreset, QStringLiteral("desktop"));
        // A saved layout on its own is not enough to restore from; it must stay where it is.
        defaults().setString(kPreviousLayout, QStringLiteral("minimal"));
        if (storeEmptyList) defaults().setStringList(kPreviousSlots, {});
        posts = 0;

        MenuBarConfig::restorePrevious();
        EXPECT_EQ(storedSlots(), "ram");
        EXPECT_EQ(stored(kLayout), "<absent>");
        EXPECT_EQ(stored(kLastPreset), "desktop");
        EXPECT_EQ(stored(kPreviousLayout), "minimal");
        EXPECT_EQ(posts, 0);
    }
}

TEST_F(MenuBarConfigTest, ResetToDefaultsPostsTwiceAndNamesTheLaptopPresetLast) {
    storeSlots("btc");
    defaults().setString(kLayout, QStringLiteral("minimal"));
    defaults().setStringList(kPreviousSlots, {QStringLiteral("ram")});
    defaults().setString(kPreviousLayout, QStringLiteral("combined"));
    QObject context;
    QStringList seen;
    // Records slots, layout and preset as an observer finds them at the moment of the
    // notification, which a check after the call could not show.
    platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &context, [&](const auto&) {
        seen.append(QString::fromStdString(storedSlots() + "|" + stored(kLayout) + "|" + stored(kLastPreset)));
    });

    MenuBarConfig::resetToDefaults();

    // At the first notification the slots and layout are in place but the preset is not yet named;
    // the second one sees "laptop". An observer that needs the preset has to act on the second as
    // well.
    EXPECT_EQ(seen, QStringList({"cpu,temp,battery|inline|<absent>", "cpu,temp,battery|inline|laptop"}));
    // Unlike apply(), a reset does not save the current configuration, so an earlier saved one can
    // still be restored.
    EXPECT_EQ(stored(kPreviousSlots), "ram");
    EXPECT_EQ(stored(kPreviousLayout), "combined");
}

}  // namespace
}  // namespace vantle
