#include "lab_ui/lab_card_entry.h"

#include "lab/cooling_confession_store.h"
#include "lab/ghost_load_tracker.h"
#include "lab/meeting_cloak.h"
#include "lab/overnight_watch_store.h"
#include "lab/polite_peer.h"
#include "lab/power_receipt_store.h"
#include "lab/soc_budget_store.h"
#include "lab/thermal_forecast_store.h"
#include "lab_ui/lab_budget_card.h"
#include "lab_ui/lab_cloak_card.h"
#include "lab_ui/lab_confess_card.h"
#include "lab_ui/lab_cosplay_card.h"
#include "lab_ui/lab_detective_card.h"
#include "lab_ui/lab_forecast_card.h"
#include "lab_ui/lab_ghost_card.h"
#include "lab_ui/lab_overnight_card.h"
#include "lab_ui/lab_peer_card.h"
#include "lab_ui/lab_receipt_card.h"
#include "lab_ui/lab_speed_test_card.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"
#include "tools/speed_test_service.h"

namespace vantle {

namespace {

using Row = LabCardEntry::Row;

LabCardEntry entry(const char* id, Row row, LabCardEntry::Make make = {}) {
    const QString name = QString::fromLatin1(id);
    return {name, QStringLiteral("lab.") + name, row, QStringLiteral("lab.toc.") + name, std::move(make)};
}

}  // namespace

// One line per card, in page order; a card's line names how it is made.
const QList<LabCardEntry>& LabCardEntry::all() {
    static const QList<LabCardEntry> entries{
        entry("weather", Row::primary),
        entry("scrub", Row::primary),
        entry("detective", Row::primary,
              [](LabCardHost& h) { return new LabDetectiveCard(h, ProcessMonitor::shared()); }),
        entry("speedtest", Row::toys,
              [](LabCardHost& h) { return new LabSpeedTestCard(h, SpeedTestService::shared()); }),
        entry("ghost", Row::toys,
              [](LabCardHost& h) { return new LabGhostCard(h, GhostLoadTracker::shared(), ProcessMonitor::shared()); }),
        entry("receipt", Row::primary,
              [](LabCardHost& h) {
                  return new LabReceiptCard(h, PowerReceiptStore::shared(), GhostLoadTracker::shared(),
                                            CPUMonitor::shared());
              }),
        entry("budget", Row::toys, [](LabCardHost& h) { return new LabBudgetCard(h, SOCBudgetStore::shared()); }),
        entry("snapshot", Row::toys),
        entry("confess", Row::toys,
              [](LabCardHost& h) { return new LabConfessCard(h, CoolingConfessionStore::shared()); }),
        entry("widget", Row::toys),
        entry("whisper", Row::primary),
        entry("cloak", Row::toys, [](LabCardHost& h) { return new LabCloakCard(h, MeetingCloak::shared()); }),
        entry("peer", Row::toys, [](LabCardHost& h) { return new LabPeerCard(h, PolitePeer::shared()); }),
        entry("farm", Row::primary),
        entry("alibi", Row::toys),
        entry("duel", Row::toys),
        entry("forecast", Row::toys,
              [](LabCardHost& h) {
                  return new LabForecastCard(h, ThermalForecastStore::shared(), CPUMonitor::shared());
              }),
        entry("haiku", Row::toys),
        entry("cosplay", Row::toys, [](LabCardHost& h) { return new LabCosplayCard(h, CPUMonitor::shared()); }),
        entry("overnight", Row::toys,
              [](LabCardHost& h) { return new LabOvernightCard(h, OvernightWatchStore::shared()); }),
        entry("roulette", Row::toys),
        entry("chaos", Row::toys),
    };
    return entries;
}

QList<LabCardEntry> LabCardEntry::inRow(Row row) {
    QList<LabCardEntry> found;
    for (const LabCardEntry& e : all()) {
        if (e.row == row) found.append(e);
    }
    return found;
}

}  // namespace vantle
