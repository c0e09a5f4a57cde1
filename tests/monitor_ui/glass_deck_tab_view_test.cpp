// The glass-deck style over fixture monitors: its tiles, cards and process
// lines from the readings, the settings that add and remove cards, the taps
// that open the detail popups, the header's doors to the hidden alert, and
// pictures light and dark in the popover and the window.
#include "monitor_ui/glass_deck/monitor_glass_deck_tab_view.h"

#include "foundation/easter_egg_request.h"
#include "monitor_ui/glass_deck/deck_bar.h"
#include "monitor_ui/glass_deck/deck_glass_card.h"
#include "monitor_ui/glass_deck/deck_text.h"
#include "monitor_ui/graph_view.h"
#include "monitor_ui/monitor_tab_content.h"
#include "monitor_ui/pressable_container.h"
#include "platform/notification_center.h"
#include "settings/display_preferences_store.h"
#include "settings/monitor_panel.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/metrics_reader.h"
#include "ui_kit/monitor_row.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/fixture_monitors.h"
#include "support/own_process.h"
#include "support/view_test_support.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace vantle {
namespace {

using test::drainMainThread;
using Deck = MonitorGlassDeckTabView;

// The four tiles come from plain readings, without a widget. Values are rounded to whole numbers:
// 61.4 gives 61, 42.6 gives 43 and 17.5 gives 18. A usage of 0 is a real reading and shows as "0".
TEST(GlassDeckTiles, FourthTileIsTheBatteryWhileOneIsPresentElseTheGpuWithoutATap) {
    Deck::Readings r;
    r.cpu.totalUsage = 0;
    r.cpu.temperature = 61.4;
    r.cpu.memoryUsedPercent = 42.6;
    r.gpuUsage = 17.5;
    // Set while the battery still counts as absent, to show that a level alone does not bring up
    // the battery tile.
    r.battery.levelPercent = 83;
    const auto noBattery = Deck::tilesFor(r);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(noBattery[0].content, (DeckMetricTile::Content{"CPU", "0", "%", UICustomizationStore::cpuColor(0)}));
    EXPECT_EQ(noBattery[0].tap, StatDetailKind::cpuPower);
    EXPECT_EQ(noBattery[1].content.value, "61");
    EXPECT_EQ(noBattery[1].content.unit, "°C");
    EXPECT_EQ(noBattery[1].tap, StatDetailKind::temperature);
    EXPECT_EQ(noBattery[2].content, (DeckMetricTile::Content{"RAM", "43", "%", ThemePalette::purple()}));
    EXPECT_EQ(noBattery[2].tap, StatDetailKind::memory);
    EXPECT_EQ(noBattery[3].content, (DeckMetricTile::Content{"GPU", "18", "%", ThemePalette::green()}));
    EXPECT_FALSE(noBattery[3].tap.has_value());

    r.battery.isPresent = true;
    EXPECT_EQ(Deck::tilesFor(r)[3].content,
              (DeckMetricTile::Content{"Battery", "83", "%", UICustomizationStore::shared().accentColor()}));
    EXPECT_EQ(Deck::tilesFor(r)[3].tap, StatDetailKind::battery);
    // Charging replaces the accent with green and leaves the text as it was.
    r.battery.isCharging = true;
    EXPECT_EQ(Deck::tilesFor(r)[3].content.color, ThemePalette::green());
}

// The match is exact, including upper and lower case. Whatever is not "Critical" or "Warning"
// counts as normal, the empty text too.
TEST(GlassDeckTiles, PressureIsRedOrangeOrGreenByItsExactText) {
    const std::pair<QString, QColor> cases[] = {{"Critical", ThemePalette::red()},  {"Warning", ThemePalette::orange()},
                                                {"Normal", ThemePalette::green()},  {"critical", ThemePalette::green()},
                                                {"WARNING", ThemePalette::green()}, {"", ThemePalette::green()}};
    for (const auto& [text, colour] : cases) EXPECT_EQ(Deck::pressureColor(text), colour) << text.toStdString();
}

TEST(GlassDeckProcesses, ListsTheFirstSixDottedInTurnWithTheirLoadColouredUpToOneCore) {
    QList<ProcessSnapshot> top;
    // Seven processes, one more than is listed. The loads fall by 40 from 250, so the sixth has
    // 250 − 5 × 40 = 50 and the seventh, at 10, must be dropped.
    for (int i = 0; i < 7; ++i) top.append({100 + i, QStringLiteral("p%1").arg(i), 250.0 - i * 40, 512.4 + i});
    const QList<Deck::ProcessLine> lines = Deck::processLinesFor(top);
    // Stops the test on a wrong count, since the lines are indexed up to 5 below.
    ASSERT_EQ(lines.size(), 6);
    // The dot's colour belongs to the place in the list and not to the process, so a process
    // changes colour when it moves up or down.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[i].dot, Deck::processColors()[size_t(i)]) << i;
    EXPECT_EQ(lines[0].dot, QColor::fromRgbF(0.2f, 0.6f, 1.0f));
    EXPECT_EQ(lines[0].name, "p0");
    EXPECT_EQ(lines[0].cpu, "250.0%");
    // The text keeps the full 250.0%, but the colour is chosen as for 100, the load of one whole
    // core.
    EXPECT_EQ(lines[0].cpuColor, UICustomizationStore::cpuColor(100));
    EXPECT_EQ(lines[0].memory, "512 MB");
    EXPECT_EQ(lines[5].cpu, "50.0%");
    EXPECT_EQ(lines[5].cpuColor, UICustomizationStore::cpuColor(50));
    EXPECT_TRUE(Deck::processLinesFor({}).isEmpty());
}

// Runs the Monitor tab in the glass deck style over fixture monitors that already have one load
// sample. Tests call show() first and then reach the deck through deck().
class GlassDeck : public test::FixtureMonitorsTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        FixtureMonitorsTest::SetUp();
        // Stored before a tab exists, so the tab opens in this style from the start.
        defaults().setString(SettingsKeys::uiStyle, QStringLiteral("glassdeck"));
        fixture->sampleLoad({62, 48, 55, 71, 18, 12, 25, 9});
    }
    void TearDown() override {
        // The views go first, so they do not react to the settings being put back. The shared
        // stores outlive a test, and the accent, the process list and the appearance are returned
        // to their defaults here.
        host.reset();
        UICustomizationStore::shared().setShowProcesses(true);
        UICustomizationStore::shared().setAccentPreset(SettingsKeys::uiAccent.defaultValue());
        DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::light);
        FixtureMonitorsTest::TearDown();
    }

    // Tall enough by default to lay the deck out without squeezing it; the scrolling check and the
    // screenshots choose other heights.
    MonitorTabContent& show(ContentLayout layout = ContentLayout::popover, QSize size = {360, 1400}) {
        return showMonitorTab(layout, size);
    }
    // Needs show() to have run and the glass deck to be the current style, for neither pointer is
    // checked. The reference is good until the style changes or the host is replaced.
    Deck& deck() { return *host->findChild<MonitorTabContent*>()->glassDeckView(); }
};

// Follows one tab through its life: the first picture, a new load sample, the first process pass,
// and a change of style while it is open.
TEST_F(GlassDeck, TheStoredStyleShowsTheDeckWithTheMonitorsReadings) {
    MonitorTabContent& tab = show();
    ASSERT_NE(tab.glassDeckView(), nullptr);
    EXPECT_EQ(tab.legacyColumn(), nullptr);
    EXPECT_EQ(tab.modernView(), nullptr);
    EXPECT_EQ(tab.scrollArea()->widget(), tab.glassDeckView());
    // Taller than the view, it scrolls, with no scroll bar.
    host->resize(360, 400);
    test::settleLayouts();
    EXPECT_GT(tab.scrollArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(tab.scrollArea()->verticalScrollBar()->isVisible());
    host->resize(360, 1400);

    Deck& d = deck();
    // A reference to the live monitor, so the same expressions give the new figures after the next
    // sample.
    const CPUMonitor& cpu = fixture->cpu;
    EXPECT_EQ(d.tile(0)->content().value, QString::asprintf("%.0f", cpu.totalUsage()));
    EXPECT_EQ(d.tile(2)->content().value, QString::asprintf("%.0f", cpu.memoryUsedPercent()));
    ASSERT_TRUE(fixture->battery.isPresent());
    // Tile 3 is the battery and tile 4 the GPU; both exist and one of them is hidden. isHidden()
    // asks about the tile itself, regardless of whether the window around it is on screen.
    EXPECT_FALSE(d.tileButton(3)->isHidden());
    EXPECT_TRUE(d.tile(4)->isHidden()) << "the GPU tile only without a battery";
    EXPECT_EQ(d.tile(3)->content().value, QString::number(fixture->battery.levelPercent()));
    // The monitor reports percent and the bar wants a share of 1, so 37.5 would become 0.375.
    EXPECT_DOUBLE_EQ(d.cpuBar()->fraction(), cpu.totalUsage() / 100);
    EXPECT_EQ(d.cpuBar()->color(), UICustomizationStore::cpuColor(cpu.totalUsage()));
    EXPECT_EQ(d.cpuGraph()->height(), 36) << "36 points in the popover and the window alike";
    EXPECT_EQ(d.pressureRow()->value(), cpu.memoryPressure());

    // A new sample shows at once.
    const QString before = d.tile(0)->content().value;
    fixture->sampleLoad({100, 100, 100, 100, 100, 100, 100, 100});
    // The sample reaches the views through the main thread's queue, which has to be emptied before
    // the tiles are read.
    drainMainThread();
    // Makes sure that the rounded figure really changed. Otherwise a tile that was not refreshed
    // would pass the next check.
    ASSERT_NE(QString::asprintf("%.0f", cpu.totalUsage()), before);
    EXPECT_EQ(d.tile(0)->content().value, QString::asprintf("%.0f", cpu.totalUsage()));
    EXPECT_EQ(d.tile(0)->content().color, UICustomizationStore::cpuColor(cpu.totalUsage()));

    // The processes come with the monitor's first pass.
    EXPECT_FALSE(d.collectingText()->isHidden());
    // Until this first pass the card says that it is collecting. Afterwards the lines must equal
    // those the static function makes from the monitor's own list, so the card adds no rule of its
    // own.
    fixture->sampleProcesses({{4127, "clang", 182.4, 2310}, {2210, "firefox", 37.5, 1536.4}, {901, "Xorg", 4, 210}});
    drainMainThread();
    EXPECT_TRUE(d.collectingText()->isHidden());
    const QList<Deck::ProcessLine> shown = d.shownProcessLines();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown, Deck::processLinesFor(fixture->processes.topByCPU()));
    EXPECT_EQ(shown[0].name, "clang");
    EXPECT_EQ(shown[1].memory, "1536 MB");

    // Changing the stored style swaps the view inside the open tab. From here on the deck
    // reference must not be used, while the tab itself stays.
    defaults().setString(SettingsKeys::uiStyle, QStringLiteral("modern"));
    EXPECT_EQ(tab.glassDeckView(), nullptr);
    EXPECT_NE(tab.modernView(), nullptr);
    EXPECT_EQ(tab.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded) << "the other styles show theirs";
}

// The fixture's detail holds the one open popup, or nothing. A tile opens its popup, closes it
// when it is already open, and takes over from another tile in a single click.
TEST_F(GlassDeck, TilesToggleTheirPopupsAndTheGpuTileIsBare) {
    show();
    Deck& d = deck();
    d.tileButton(0)->click();
    EXPECT_EQ(detail, StatDetailKind::cpuPower);
    d.tileButton(0)->click();
    EXPECT_EQ(detail, std::nullopt);
    // Opened once more so that the next click meets another tile's popup and not an empty state.
    d.tileButton(0)->click();
    d.tileButton(1)->click();
    EXPECT_EQ(detail, StatDetailKind::temperature) << "another tile switches the popup";
    d.tileButton(2)->click();
    EXPECT_EQ(detail, StatDetailKind::memory);
    d.tileButton(3)->click();
    EXPECT_EQ(detail, StatDetailKind::battery);
    EXPECT_EQ(d.tileButton(4), nullptr);
}

// The settings arrive by three routes: a stored key, the customization store and the panel
// switches. The cards are checked right after each change without emptying the queue, so hiding
// must happen at once.
TEST_F(GlassDeck, SettingsRemoveTheCardsAndTheAccentRecoloursAtOnce) {
    show();
    Deck& d = deck();
    EXPECT_FALSE(d.networkCard()->isHidden());
    defaults().setBool(SettingsKeys::showNetworkUI, false);
    EXPECT_TRUE(d.networkCard()->isHidden());
    UICustomizationStore::shared().setShowProcesses(false);
    EXPECT_TRUE(d.processCard()->isHidden());
    defaults().setBool(SettingsKeys::showNetworkUI, true);
    EXPECT_FALSE(d.networkCard()->isHidden());

    // The Monitor page's panel switches: each card of a reading area goes with its panel.
    const std::pair<MonitorPanel, DeckGlassCard*> cards[] = {{MonitorPanel::cpu, d.cpuCard()},
                                                             {MonitorPanel::memory, d.memoryCard()},
                                                             {MonitorPanel::network, d.networkCard()}};
    // Each panel is switched back on before the next one, so a card that answers to the wrong
    // switch cannot hide behind an earlier change.
    for (const auto& [panel, card] : cards) {
        SCOPED_TRACE(rawValue(panel).toStdString());
        setPanelVisible(panel, false);
        EXPECT_TRUE(card->isHidden());
        setPanelVisible(panel, true);
        EXPECT_FALSE(card->isHidden());
    }
    setPanelVisible(MonitorPanel::gpu, false);
    EXPECT_FALSE(d.tile(0)->isHidden()) << "the tiles stay";
    setPanelVisible(MonitorPanel::gpu, true);

    // The battery tile shows the accent only while not charging. With a charging fixture it would
    // be green and the check for pink would fail for the wrong reason.
    ASSERT_FALSE(fixture->battery.isCharging());
    UICustomizationStore::shared().setAccentPreset(AccentPreset::pink);
    drainMainThread();
    EXPECT_EQ(d.tile(3)->content().color, color(AccentPreset::pink));
    UICustomizationStore::shared().setAccentPreset(AccentPreset::green);
    drainMainThread();
    EXPECT_EQ(d.tile(3)->content().color, color(AccentPreset::green));
}

// Uses the memory card as the measure of the full column. The process card starts narrower at the
// same left edge and reaches that width once a process line replaces the waiting text.
TEST_F(GlassDeck, ACardIsAsWideAsItsContentWhileCollectingAndSpansTheColumnWithRows) {
    show();
    Deck& d = deck();
    test::settleLayouts();
    EXPECT_LT(d.processCard()->width(), d.memoryCard()->width()) << "\"Collecting…\" needs little room";
    EXPECT_EQ(d.processCard()->x(), d.memoryCard()->x());
    fixture->sampleProcesses({{4127, "clang", 182.4, 2310}});
    drainMainThread();
    test::settleLayouts();
    EXPECT_EQ(d.processCard()->width(), d.memoryCard()->width());
    // The column is the deck's width less 24 points in all, so a deck 360 wide has cards of 336.
    EXPECT_EQ(d.memoryCard()->width(), d.width() - 24);
}

TEST_F(GlassDeck, TheHeadersLiveChipAndVersionLabelPostTheHiddenAlertsRequests) {
    show();
    int reveals = 0;
    int taps = 0;
    // Declared after the counters and so destroyed before them, since the observers tied to it
    // write to both by reference.
    QObject context;
    platform::NotificationCenter::shared().addObserver(kEasterEggReveal, &context, [&](const auto&) { ++reveals; });
    platform::NotificationCenter::shared().addObserver(kEasterEggTap, &context, [&](const auto&) { ++taps; });
    deck().liveChip()->click();
    // Five clicks must post five requests: the label passes on each one and keeps no count.
    for (int i = 0; i < 5; ++i) deck().versionLabel()->click();
    EXPECT_EQ(reveals, 1);
    EXPECT_EQ(taps, 5) << "the shell counts them";
}

TEST_F(GlassDeck, ScreenshotsInPopoverAndWindowLightAndDark) {
    fixture->sampleProcesses({{4127, "clang", 182.4, 2310},
                              {2210, "firefox", 37.5, 1536.4},
                              {901, "Xorg", 4, 210},
                              {77, "pipewire", 2.5, 40},
                              {1, "systemd", 0.1, 12}});
    for (AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        for (ContentLayout layout : {ContentLayout::popover, ContentLayout::window}) {
            // Both widths start at a height of 600, which is replaced below once the deck knows
            // what it needs.
            const int width = layout == ContentLayout::popover ? 360 : 520;
            MonitorTabContent& tab = show(layout, {width, 600});
            test::settleLayouts();
            // Gives the host the full height the deck asks for. The first settling has to come
            // before this, so that the preferred height belongs to the width in use.
            host->resize(width, tab.glassDeckView()->sizeHint().height());
            test::settleLayouts();
            // Grabs the deck itself and not the window, so positions mapped to the deck can be
            // used directly as pixels of the picture.
            const QImage shot = tab.glassDeckView()->grab().toImage();
            const QString name = QStringLiteral("monitor-glassdeck-%1-%2.png")
                                     .arg(layout == ContentLayout::popover ? "popover" : "window",
                                          mode == AppAppearanceMode::light ? "light" : "dark");
            EXPECT_FALSE(test::saveArtifact(shot, name).isEmpty());
            // The fixed dark backdrop whatever the appearance, lighter glass
            // over it, and the tiles' colours.
            EXPECT_LT(QColor(shot.pixel(2, 2)).lightness(), 50) << name.toStdString();
            Deck& d = deck();
            DeckGlassCard* card = d.memoryCard();
            // 7 points inside the card's right edge, halfway down. Adding 10 lands 3 points beyond
            // the edge, on the bare backdrop, so the glass is compared with what lies right beside
            // it.
            const QPoint inCard = card->mapTo(&d, QPoint(card->width() - 7, card->height() / 2));
            EXPECT_GT(QColor(shot.pixel(inCard)).lightness(), QColor(shot.pixel(inCard + QPoint(10, 0))).lightness())
                << name.toStdString();
            // 4 points in from the tile's left edge at half height. Purple has more blue than
            // green, which is enough to tell this tile's tint without fixing an exact shade.
            const QPoint tileCorner = d.tile(2)->mapTo(&d, QPoint(4, d.tile(2)->height() / 2));
            const QColor tile = shot.pixel(tileCorner);
            EXPECT_GT(tile.blue(), tile.green()) << "the purple memory tile, " << name.toStdString();
        }
    }
}

}  // namespace
}  // namespace vantle
