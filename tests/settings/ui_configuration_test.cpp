/*
 * Moves the menu bar and look settings out to JSON text and back in, and checks what each step
 * leaves behind. The store and MenuBarConfig are shared by the whole process, so a test changes
 * them through their setters, exports or imports, then reads the result from the getters or from
 * the sandboxed defaults. An observer counts the menu bar notifications along the way. An import
 * is judged at two levels: text that is no JSON object is refused whole, while a bad member inside
 * an object costs only that member.
 */
#include "platform/notification_center.h"
#include "settings/menu_bar_config.h"
#include "settings/ui_customization_store.h"

#include "support/defaults_sandbox.h"
#include "support/fresh_settings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vantle {
namespace {

UICustomizationStore& uiStore() { return UICustomizationStore::shared(); }

// The export is compared as whole text, so key order, indentation and the spaces around each colon
// are all part of what is expected. Keys sort by character code, where a capital precedes a small
// letter: menuBarSlots therefore comes before menubarClick. Whole limits are written without a
// fraction, 40 and not 40.0.
const QString kFirstLaunchExport = QStringLiteral(R"({
  "accent" : "cyan",
  "cpuGreenMax" : 40,
  "cpuOrangeMax" : 70,
  "cpuRedMin" : 90,
  "density" : "comfortable",
  "format" : "kelvas-ui-config-v1",
  "menuBarLayout" : "inline",
  "menuBarSlots" : [
    "cpu",
    "temp",
    "battery"
  ],
  "menubarClick" : "popover",
  "showFans" : true,
  "showPerCore" : true,
  "showProcesses" : true,
  "tempGreenMax" : 60,
  "tempOrangeMax" : 80
})");

class UIConfiguration : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        DefaultsSandbox::SetUp();
        // Counts each post of the menu bar notification. Tests that make changes while preparing
        // must set the counter to zero before the step they measure.
        platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &context,
                                                           [this](const platform::Notification&) { ++menuBarPosts; });
    }
    void TearDown() override {
        // The settings are put back before the base class takes its sandbox down, the reverse of
        // the order in SetUp.
        test::restoreFreshSettings();
        DefaultsSandbox::TearDown();
    }
    QObject context;
    int menuBarPosts = 0;
};

TEST_F(UIConfiguration, ExportAtFirstLaunchIsTheTaggedDefaults) {
    EXPECT_EQ(uiStore().exportJSON(), kFirstLaunchExport);
}

TEST_F(UIConfiguration, ExportTakesTheCurrentValuesAndWritesNumbersAsGiven) {
    uiStore().setDensity(MenubarDensity::spacious);
    uiStore().setCpuGreenMax(72.5);
    // The repeated btc is deliberate: the export has to keep both the order and the duplicate, not
    // reduce the list to a set.
    MenuBarConfig::setSlots({MenuBarSlot::btc, MenuBarSlot::cpu, MenuBarSlot::btc});
    const QJsonObject exported = QJsonDocument::fromJson(uiStore().exportJSON().toUtf8()).object();
    // The same 14 members as in the first-launch text: changed values replace the defaults and add
    // no keys.
    EXPECT_EQ(exported.size(), 14);
    EXPECT_EQ(exported.value("density"), "spacious");
    EXPECT_EQ(exported.value("cpuGreenMax"), 72.5);
    // Parsing alone would also accept 72.50 or 7.25e1, so the text itself is searched for the
    // short form.
    EXPECT_TRUE(uiStore().exportJSON().contains("\"cpuGreenMax\" : 72.5,"));
    EXPECT_EQ(exported.value("menuBarSlots").toVariant(), QVariantList({"btc", "cpu", "btc"}));

    // One value that JSON cannot express empties the whole export. The other 13 members are not
    // written without it.
    uiStore().setTempOrangeMax(std::numeric_limits<double>::infinity());
    EXPECT_EQ(uiStore().exportJSON(), "{}") << "JSON has no infinity";
}

TEST_F(UIConfiguration, ImportOfItsOwnExportRestoresEveryMember) {
    // Values that differ from the defaults, so that an import which did nothing could not pass
    // after the resets below.
    uiStore().setDensity(MenubarDensity::compact);
    uiStore().setAccentPreset(AccentPreset::purple);
    uiStore().setMenubarClick(MenubarClickBehavior::mainWindow);
    uiStore().setShowFans(false);
    uiStore().setCpuRedMin(95);
    uiStore().setTempGreenMax(55.5);
    MenuBarConfig::setLayout(MenuBarLayout::combined);
    MenuBarConfig::setSlots({MenuBarSlot::network, MenuBarSlot::weather});
    const QString saved = uiStore().exportJSON();

    // Spacious is neither the saved density nor the default. Everything saved above is moved away
    // before the import has to bring it back.
    uiStore().setDensity(MenubarDensity::spacious);
    uiStore().resetAppearanceSettings();
    uiStore().resetColorThresholds();
    uiStore().setMenubarClick(MenubarClickBehavior::popover);
    MenuBarConfig::resetToDefaults();
    // The setters and the reset above post too. Only the posts made by the import are to be
    // counted.
    menuBarPosts = 0;

    EXPECT_TRUE(uiStore().importJSON(saved));
    // Exporting again compares all members at once. The checks after it look at single getters and
    // at the stored defaults, so a value restored only in memory would be noticed.
    EXPECT_EQ(uiStore().exportJSON(), saved);
    EXPECT_EQ(uiStore().density(), MenubarDensity::compact);
    EXPECT_EQ(uiStore().accentPreset(), AccentPreset::purple);
    EXPECT_EQ(defaults().stringValue("kelvas.ui.menubarClick"), "mainWindow");
    EXPECT_EQ(defaults().boolValue("kelvas.ui.showFans"), false);
    EXPECT_EQ(defaults().doubleValue("kelvas.ui.tempGreenMax"), 55.5);
    EXPECT_EQ(MenuBarConfig::layout(), MenuBarLayout::combined);
    EXPECT_EQ(MenuBarConfig::slots(), QList<MenuBarSlot>({MenuBarSlot::network, MenuBarSlot::weather}));
    EXPECT_EQ(menuBarPosts, 3) << "density, layout, slots";
}

TEST_F(UIConfiguration, TextsThatAreNoJSONObjectAreRefusedAndChangeNothing) {
    // Green is neither the default cyan nor the pink used in several texts below, so both a partly
    // applied import and a reset would show.
    uiStore().setAccentPreset(AccentPreset::green);
    const QString before = uiStore().exportJSON();
    // The stored keys are compared as well, because an import that wrote a default value under a
    // new key would leave the export unchanged.
    const QStringList storedKeys = defaults().keys();
    menuBarPosts = 0;
    const QString cases[] = {
        "",
        "[]",
        R"([{"accent":"pink"}])",
        R"({"accent":"pink",})",
        R"("accent")",
        "42",
        "true",
        "<html><body>Not here</body></html>",
        // The reader takes no number beyond a double's range.
        R"({"accent":"pink","tempGreenMax":1e999})",
        // A lone surrogate cannot be written as UTF-8.
        QStringLiteral(R"({"accent":"pink","note":")") + QChar(0xD800) + QStringLiteral(R"("})"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(uiStore().importJSON(text));
    }
    EXPECT_EQ(uiStore().exportJSON(), before);
    EXPECT_EQ(defaults().keys(), storedKeys);
    EXPECT_EQ(uiStore().accentPreset(), AccentPreset::green);
    EXPECT_EQ(menuBarPosts, 0);
}

// Each member that is missing, of another type or not a valid value is
// skipped; the others still apply.
TEST_F(UIConfiguration, BadMembersAreSkippedAndTheRestApplies) {
    struct Case {
        const char* name;
        QByteArray json;
        // Runs after the import, which has to report success in every case, even when no member
        // could be used.
        std::function<void()> check;
    };
    // Several cases pair an unusable member with a usable one, to show that reading goes on after
    // a bad one. For the slot lists the stored key itself is checked: a list with no known name,
    // or with a number in it, must store nothing, not an empty or shortened list.
    const Case cases[] = {
        {"empty object", "{}", [] { EXPECT_EQ(uiStore().exportJSON(), kFirstLaunchExport); }},
        {"density in another letter case", R"({"density":"Spacious"})",
         [] { EXPECT_EQ(uiStore().density(), MenubarDensity::comfortable); }},
        {"limit as a string", R"({"cpuGreenMax":"50","cpuOrangeMax":75})",
         [] {
             // The text "50" is not converted to a number, so the limit stays at 40 while 75 from
             // the same object is taken.
             EXPECT_EQ(uiStore().cpuGreenMax(), 40);
             EXPECT_EQ(uiStore().cpuOrangeMax(), 75);
         }},
        {"limit above the others", R"({"cpuGreenMax":95})", [] { EXPECT_EQ(uiStore().cpuGreenMax(), 95); }},
        {"switches as numbers and strings", R"({"showFans":0,"showPerCore":"false","showProcesses":false})",
         [] {
             // Neither 0 nor "false" counts as a switch value. Had they been converted, both
             // switches would be off.
             EXPECT_TRUE(uiStore().showFans());
             EXPECT_TRUE(uiStore().showPerCore());
             EXPECT_FALSE(uiStore().showProcesses());
         }},
        {"another tag", R"({"format":"kelvas-lab-status-v1","accent":"pink"})",
         [] { EXPECT_EQ(uiStore().accentPreset(), AccentPreset::pink); }},
        {"unknown accent and click", R"({"accent":"teal","menubarClick":"window","density":"compact"})",
         [] {
             EXPECT_EQ(uiStore().accentPreset(), AccentPreset::cyan);
             EXPECT_EQ(uiStore().menubarClick(), MenubarClickBehavior::popover);
             EXPECT_EQ(uiStore().density(), MenubarDensity::compact);
         }},
        {"layout of another type", R"({"menuBarLayout":["minimal"]})",
         [] { EXPECT_EQ(MenuBarConfig::layout(), MenuBarLayout::inline_); }},
        {"slots with unknown names and duplicates", R"({"menuBarSlots":["cpu","gpu","cpu"]})",
         [] {
             // The unknown gpu drops out and both cpu entries stay, in order.
             EXPECT_EQ(defaults().stringListValue("kelvas.menuBarSlots"), QStringList({"cpu", "cpu"}));
         }},
        {"slots with nothing known", R"({"menuBarSlots":["gpu"]})",
         [] { EXPECT_FALSE(defaults().contains("kelvas.menuBarSlots")); }},
        {"empty slot list", R"({"menuBarSlots":[]})", [] { EXPECT_FALSE(defaults().contains("kelvas.menuBarSlots")); }},
        {"slot list with a number in it", R"({"menuBarSlots":["btc",3]})",
         [] { EXPECT_FALSE(defaults().contains("kelvas.menuBarSlots")); }},
        {"slot list as a string", R"({"menuBarSlots":"btc"})",
         [] { EXPECT_FALSE(defaults().contains("kelvas.menuBarSlots")); }},
        {"keys in another letter case",
         R"({"menubarLayout":"minimal","MenuBarSlots":["btc"],"menuBarClick":"mainWindow"})",
         [] {
             // Member names must match exactly. The real ones are menuBarLayout, menuBarSlots and
             // menubarClick, with a small b in the last.
             EXPECT_EQ(MenuBarConfig::layout(), MenuBarLayout::inline_);
             EXPECT_EQ(MenuBarConfig::slots(), MenuBarConfig::defaultSlots());
             EXPECT_EQ(uiStore().menubarClick(), MenubarClickBehavior::popover);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(uiStore().importJSON(QString::fromUtf8(c.json)));
        c.check();
        // Back to the first launch for the next case.
        uiStore().setDensity(MenubarDensity::comfortable);
        uiStore().setMenubarClick(MenubarClickBehavior::popover);
        uiStore().resetAppearanceSettings();
        uiStore().resetColorThresholds();
        // Comes last because the setters and resets above write to the defaults themselves. Keys
        // left behind would spoil the later checks that nothing was stored.
        clearDefaults();
    }
}

TEST_F(UIConfiguration, SlotsThatApplyArePostedOnce) {
    EXPECT_TRUE(uiStore().importJSON(R"({"menuBarSlots":["cpu","gpu","cpu"]})"));
    EXPECT_EQ(menuBarPosts, 1);
    // The counter is not reset in between, so it must stay at 1 when gpu is dropped and no slot
    // remains.
    EXPECT_TRUE(uiStore().importJSON(R"({"menuBarSlots":["gpu"]})"));
    EXPECT_EQ(menuBarPosts, 1) << "nothing written, nothing posted";
}

}  // namespace
}  // namespace vantle
