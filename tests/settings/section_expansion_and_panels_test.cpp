// The Monitor tab's section switches (expansion, the old tools key, solo
// mode) and its panel list (order and visibility as stored).
#include "settings/monitor_panel.h"
#include "settings/section_expansion_store.h"
#include "settings/settings_keys.h"

#include "support/defaults_sandbox.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using SectionExpansion = test::DefaultsSandbox;

TEST_F(SectionExpansion, EverySectionStartsExpandedAndAPlainToggleTouchesOnlyItsOwnKey) {
    ASSERT_EQ(SectionExpansionStore::allKeys().size(), 8);
    // Runs on an empty store, so a section without a stored switch must read as expanded.
    for (const QString& key : SectionExpansionStore::allKeys()) EXPECT_TRUE(SectionExpansionStore::isExpanded(key));
    EXPECT_FALSE(SectionExpansionStore::isSoloMode());

    // The store's toggle reads an unwritten key as collapsed: it opens it.
    SectionExpansionStore::toggle(SettingsKeys::sectionExpandedGPU, false);
    EXPECT_EQ(defaults().boolValue(SettingsKeys::sectionExpandedGPU), true);
    SectionExpansionStore::toggle(SettingsKeys::sectionExpandedGPU, false);
    EXPECT_EQ(defaults().boolValue(SettingsKeys::sectionExpandedGPU), false);
    // The isExpanded and isSoloMode calls above used this same store, so a single key here also
    // proves that reading writes no defaults back.
    EXPECT_EQ(defaults().keys(), QStringList{SettingsKeys::sectionExpandedGPU});
}

TEST_F(SectionExpansion, SoloOpeningClosesTheOthersAndSoloClosingLeavesThem) {
    struct Case {
        const char* what;
        std::optional<bool> stored;  // the tapped section's switch before the tap
        bool opens;
    };
    const Case cases[] = {
        {"never written (shown expanded) counts as closed", std::nullopt, true},
        {"closed", false, true},
        {"open", true, false},
    };
    for (const Case& c : cases) {
        clearDefaults();
        // CPU is the witness for the other sections: a solo opening of disk must close it, and a
        // solo closing of disk must leave it open.
        defaults().setBool(SettingsKeys::sectionExpandedCPU, true);
        if (c.stored) defaults().setBool(SettingsKeys::sectionExpandedDisk, *c.stored);
        // The second argument asks for solo behaviour in this call. The stored soloMode switch is
        // unset throughout the loop.
        SectionExpansionStore::toggle(SettingsKeys::sectionExpandedDisk, true);
        EXPECT_EQ(defaults().boolValue(SettingsKeys::sectionExpandedDisk), c.opens) << c.what;
        if (c.opens) {
            // One of the eight is left open.
            for (const QString& key : SectionExpansionStore::allKeys()) {
                // An unwritten section reads as expanded, so opening disk alone has to store false
                // for the other seven; removing their keys would show them open.
                EXPECT_EQ(SectionExpansionStore::isExpanded(key), key == SettingsKeys::sectionExpandedDisk)
                    << c.what << " " << key.toStdString();
            }
        } else {
            // Sorted so that the comparison does not depend on the order in which the store lists
            // its keys.
            QStringList written = defaults().keys();
            written.sort();
            // Just the two keys set up above may exist: closing disk writes nothing for the other
            // six sections.
            EXPECT_EQ(written, QStringList({SettingsKeys::sectionExpandedCPU, SettingsKeys::sectionExpandedDisk}))
                << c.what;
            EXPECT_EQ(defaults().boolValue(SettingsKeys::sectionExpandedCPU), true) << c.what;
        }
    }
}

TEST_F(SectionExpansion, TheOldToolsKeyIsCarriedOverOnceAndThenNeverReadAgain) {
    defaults().setBool(SettingsKeys::sectionExpandedLegacyExtras, false);
    // Before the migration the settings section ignores the old key: false is stored there, yet
    // the section still reads as expanded.
    EXPECT_TRUE(SectionExpansionStore::isExpanded(SettingsKeys::sectionExpandedSettings));
    SectionExpansionStore::migrateLegacyKeys();
    EXPECT_EQ(defaults().boolValue(SettingsKeys::sectionExpandedSettings), false);
    // The old key is copied, not moved, so it is still there for a second migration to meet.
    EXPECT_EQ(defaults().boolValue(SettingsKeys::sectionExpandedLegacyExtras), false);

    // The old key now says true while the settings section holds false from the first run. A
    // second migration must keep that false, or it would undo the user's later choice.
    defaults().setBool(SettingsKeys::sectionExpandedLegacyExtras, true);
    SectionExpansionStore::migrateLegacyKeys();
    EXPECT_EQ(defaults().boolValue(SettingsKeys::sectionExpandedSettings), false);

    // Nothing to carry: nothing written.
    clearDefaults();
    SectionExpansionStore::migrateLegacyKeys();
    EXPECT_TRUE(defaults().keys().isEmpty());
}

using MonitorPanels = test::DefaultsSandbox;

TEST_F(MonitorPanels, ResolveTheStoredOrderAndVisibility) {
    // With neither an order nor a visibility stored, every panel is shown in the built-in order.
    EXPECT_EQ(visibleMonitorPanels(), allMonitorPanels());
    EXPECT_EQ(allMonitorPanels().size(), 9);
    EXPECT_EQ(title(MonitorPanel::battery), "Battery & Power");
    EXPECT_EQ(expansionKey(MonitorPanel::settings), SettingsKeys::sectionExpandedSettings);
    EXPECT_EQ(expansionKey(MonitorPanel::cleaner), "kelvas.sectionExpanded.cleaner");
    EXPECT_EQ(visibilityKey(MonitorPanel::gpu), "kelvas.panelVisible.gpu");
    EXPECT_EQ(symbolName(MonitorPanel::sensors), "thermometer.medium");

    struct Case {
        const char* what;
        std::optional<QStringList> order;
        QList<MonitorPanel> hidden;
        QList<MonitorPanel> expected;
    };
    using P = MonitorPanel;
    // No stored order and an empty stored order are different: the first falls back to the
    // built-in order, the second shows nothing. In the last row the nine built-in panels minus gpu
    // leave eight. The stored order is taken literally, so a repeated name gives a repeated panel.
    const Case cases[] = {
        {"a stored order, nothing else", QStringList{"network", "cpu"}, {}, {P::network, P::cpu}},
        {"unknown names skipped", QStringList{"fans", "disk"}, {}, {P::disk}},
        {"a name twice is listed twice", QStringList{"gpu", "gpu"}, {}, {P::gpu, P::gpu}},
        {"an empty order shows nothing", QStringList{}, {}, {}},
        {"a hidden panel is left out",
         std::nullopt,
         {P::gpu},
         {P::cpu, P::memory, P::disk, P::network, P::battery, P::sensors, P::settings, P::cleaner}},
    };
    for (const Case& c : cases) {
        // Drops both the order and the hidden panels of the previous row; otherwise they would
        // carry over.
        clearDefaults();
        if (c.order) defaults().setStringList(SettingsKeys::panelOrder, *c.order);
        for (MonitorPanel panel : c.hidden) setPanelVisible(panel, false);
        EXPECT_EQ(visibleMonitorPanels(), c.expected) << c.what;
    }
    // The last row left gpu hidden and nothing cleared the store since, so this really turns a
    // hidden panel back on.
    setPanelVisible(MonitorPanel::gpu, true);
    EXPECT_TRUE(isPanelVisible(MonitorPanel::gpu));
}

}  // namespace
}  // namespace vantle
