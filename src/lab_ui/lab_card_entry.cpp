/*
 * Holds the table of Lab cards, each entry pairing an id and its text keys with a row and a
 * function that makes the widget. The table is built on first use and then shared by reference,
 * while inRow() hands out filtered copies in the same order. Building it creates no card and asks
 * for no store: that happens inside each function, when it is called with a host.
 */
#include "lab_ui/lab_card_entry.h"

#include "lab/build_ledger.h"
#include "lab/chaos_blip.h"
#include "lab/compile_farm_detector.h"
#include "lab/cooling_confession_store.h"
#include "lab/core_roulette_store.h"
#include "lab/ghost_load_tracker.h"
#include "lab/lab_time_scrub_store.h"
#include "lab/meeting_cloak.h"
#include "lab/overnight_watch_store.h"
#include "lab/polite_peer.h"
#include "lab/power_receipt_store.h"
#include "lab/soc_budget_store.h"
#include "lab/thermal_forecast_store.h"
#include "lab_ui/lab_alibi_card.h"
#include "lab_ui/lab_budget_card.h"
#include "lab_ui/lab_chaos_card.h"
#include "lab_ui/lab_cloak_card.h"
#include "lab_ui/lab_confess_card.h"
#include "lab_ui/lab_cosplay_card.h"
#include "lab_ui/lab_desktop_widget_controller.h"
#include "lab_ui/lab_detective_card.h"
#include "lab_ui/lab_duel_card.h"
#include "lab_ui/lab_farm_card.h"
#include "lab_ui/lab_forecast_card.h"
#include "lab_ui/lab_ghost_card.h"
#include "lab_ui/lab_haiku_card.h"
#include "lab_ui/lab_overnight_card.h"
#include "lab_ui/lab_peer_card.h"
#include "lab_ui/lab_receipt_card.h"
#include "lab_ui/lab_roulette_card.h"
#include "lab_ui/lab_scrub_card.h"
#include "lab_ui/lab_snapshot_card.h"
#include "lab_ui/lab_speed_test_card.h"
#include "lab_ui/lab_weather_card.h"
#include "lab_ui/lab_whisper_card.h"
#include "lab_ui/lab_widget_card.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"
#include "tools/speed_test_service.h"
#include "tools/stress_duel_service.h"

namespace vantle {

namespace {

using Row = LabCardEntry::Row;

// Both text keys are derived from the id: "budget" gives "lab.budget" and "lab.toc.budget".
// Renaming an id therefore means renaming its texts as well, and LabBudgetCard and LabAlibiCard
// spell out their "lab." title keys themselves.
LabCardEntry entry(const char* id, Row row, LabCardEntry::Make make) {
    // Reads one character per byte, so an id has to stay within Latin-1.
    const QString name = QString::fromLatin1(id);
    // The values follow the order of LabCardEntry's fields. The function is taken by value and
    // moved in, which spares a copy.
    return {name, QStringLiteral("lab.") + name, row, QStringLiteral("lab.toc.") + name, std::move(make)};
}

}  // namespace

// One line per card, in page order; a card's line names how it is made.
const QList<LabCardEntry>& LabCardEntry::all() {
    // A static inside the function is set up at the first call, so the table is complete whenever
    // it is asked for, and the reference stays valid afterwards. The lambdas capture nothing and
    // pass on only the host and the sources, no parent. Each call makes a new widget, which the
    // caller has to put under a parent or delete.
    static const QList<LabCardEntry> entries{
        entry("weather", Row::primary, [](LabCardHost& h) { return new LabWeatherCard(h, CPUMonitor::shared()); }),
        entry("scrub", Row::primary, [](LabCardHost& h) { return new LabScrubCard(h, LabTimeScrubStore::shared()); }),
        entry("detective", Row::primary,
              [](LabCardHost& h) { return new LabDetectiveCard(h, ProcessMonitor::shared()); }),
        entry("speedtest", Row::toys,
              [](LabCardHost& h) { return new LabSpeedTestCard(h, SpeedTestService::shared()); }),
        entry("ghost", Row::toys,
              [](LabCardHost& h) { return new LabGhostCard(h, GhostLoadTracker::shared(), ProcessMonitor::shared()); }),
        entry("receipt", Row::primary,
              [](LabCardHost& h) {
                  // C++ leaves the order in which these arguments are evaluated open, so nothing
                  // may depend on which shared object is created first.
                  return new LabReceiptCard(h, PowerReceiptStore::shared(), GhostLoadTracker::shared(),
                                            CPUMonitor::shared());
              }),
        entry("budget", Row::toys, [](LabCardHost& h) { return new LabBudgetCard(h, SOCBudgetStore::shared()); }),
        entry("snapshot", Row::toys, [](LabCardHost& h) { return new LabSnapshotCard(h, ProcessMonitor::shared()); }),
        entry("confess", Row::toys,
              [](LabCardHost& h) { return new LabConfessCard(h, CoolingConfessionStore::shared()); }),
        entry("widget", Row::toys,
              [](LabCardHost& h) { return new LabWidgetCard(h, LabDesktopWidgetController::shared()); }),
        entry("whisper", Row::primary, [](LabCardHost& h) { return new LabWhisperCard(h); }),
        entry("cloak", Row::toys, [](LabCardHost& h) { return new LabCloakCard(h, MeetingCloak::shared()); }),
        entry("peer", Row::toys, [](LabCardHost& h) { return new LabPeerCard(h, PolitePeer::shared()); }),
        entry("farm", Row::primary,
              [](LabCardHost& h) { return new LabFarmCard(h, CompileFarmDetector::shared(), BuildLedger::shared()); }),
        entry("alibi", Row::toys, [](LabCardHost& h) { return new LabAlibiCard(h); }),
        entry("duel", Row::toys, [](LabCardHost& h) { return new LabDuelCard(h, StressDuelService::shared()); }),
        entry("forecast", Row::toys,
              [](LabCardHost& h) {
                  // Asking for the forecast store creates it if needed but does not start it:
                  // without a start() elsewhere it takes no samples. The same holds for the budget
                  // store above.
                  return new LabForecastCard(h, ThermalForecastStore::shared(), CPUMonitor::shared());
              }),
        entry("haiku", Row::toys, [](LabCardHost& h) { return new LabHaikuCard(h); }),
        entry("cosplay", Row::toys, [](LabCardHost& h) { return new LabCosplayCard(h, CPUMonitor::shared()); }),
        entry("overnight", Row::toys,
              [](LabCardHost& h) { return new LabOvernightCard(h, OvernightWatchStore::shared()); }),
        entry("roulette", Row::toys,
              [](LabCardHost& h) { return new LabRouletteCard(h, CoreRouletteStore::shared(), CPUMonitor::shared()); }),
        entry("chaos", Row::toys, [](LabCardHost& h) { return new LabChaosCard(h, ChaosBlip::shared()); }),
    };
    return entries;
}

// Keeps page order, so Row::primary gives weather, scrub, detective, receipt, whisper and farm. A
// card moves between rows by its Row value alone; its place within the row follows from its
// position in the table.
QList<LabCardEntry> LabCardEntry::inRow(Row row) {
    QList<LabCardEntry> found;
    // Bound by reference, so entries of other rows are not copied just to be skipped.
    for (const LabCardEntry& e : all()) {
        // Appends a copy, function included, so the caller may change or keep the result without
        // touching the shared table.
        if (e.row == row) found.append(e);
    }
    // A row without cards gives an empty list.
    return found;
}

}  // namespace vantle
