/*
 * Drives the detective, speed-test, ghost-load and receipt cards through their buttons and the
 * stores behind them, and checks the labels, clipboard and toasts that result. Static formatters
 * are checked with fixed numbers; the cards themselves are built over real stores and monitors.
 * The monitors read a fixture tree instead of the live machine, while the ghost tracker and the
 * receipt store take their time from the caller, so a minute of load needs no waiting. What a card
 * updates later is awaited by spinning the event loop. Toasts land in the recording host that the
 * fixture hands to each card.
 */
#include "lab_ui/lab_detective_card.h"
#include "lab_ui/lab_ghost_card.h"
#include "lab_ui/lab_receipt_card.h"
#include "lab_ui/lab_speed_test_card.h"
#include "lab_ui/speed_test_panel.h"

#include "foundation/build_channel.h"
#include "lab/ghost_load_tracker.h"
#include "lab/power_receipt_store.h"
#include "lab/thermal_detective.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"
#include "settings/theme_palette.h"
#include "tools/speed_test_service.h"
#include "ui_kit/capsule_badge.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include "recording_card_host.h"
#include "support/build_paths.h"
#include "support/event_loop.h"
#include "support/view_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// The ghost-load tracker's clock at a moment of the tests' calendar.
std::chrono::steady_clock::time_point onClock(const QDateTime& time) {
    // The milliseconds since the epoch become a steady-clock reading, so two calendar moments 60 s
    // apart are 60 s apart for the tracker too. Only differences between such values mean
    // anything; they must not be mixed with readings of the real steady clock.
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

class LabReportCards : public test::ViewTest {
protected:
    // Compares the whole text and takes the first match among all nested buttons, or null when
    // there is none. The tests that click use the result as it comes, so the titles they pass must
    // equal the card's texts exactly.
    static MinimalButton* button(QWidget& card, const QString& title) {
        for (auto* b : card.findChildren<MinimalButton*>()) {
            if (b->text() == title) return b;
        }
        return nullptr;
    }
    // Only the bullets vary. The fixed headline and suggestion are the strings that the markdown
    // and label checks expect, so a change here must be made there too.
    static DetectiveReport report(QStringList bullets) {
        DetectiveReport r;
        r.headline = "All calm";
        r.bullets = std::move(bullets);
        r.suggestion = "Nothing to do.";
        return r;
    }

    // A fixed moment in UTC, so that spans built from it do not depend on the day or time zone of
    // the run.
    const QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);
    test::RecordingCardHost host;
};

TEST_F(LabReportCards, DetectiveMarkdown) {
    const QString version = BuildChannel::appVersion();
    // The version is read at run time and spliced into the expected footer, so a new version
    // number does not break the comparison.
    EXPECT_EQ(LabDetectiveCard::markdown(report({"Top CPU: cc1plus (180%)", "ld · 12%"})),
              "# All calm\n\n- Top CPU: cc1plus (180%)\n- ld · 12%\n\n**Suggestion:** Nothing to do.\n\n_Vantle " +
                  version + "_\n");
    // Without bullets the list lines vanish, but the blank lines before and after the list both
    // stay: three newlines in a row follow the headline.
    EXPECT_EQ(LabDetectiveCard::markdown(report({})),
              "# All calm\n\n\n**Suggestion:** Nothing to do.\n\n_Vantle " + version + "_\n");
}

TEST_F(LabReportCards, DetectiveShowsTheReportInPlaceAndCopiesIt) {
    ProcessMonitor processes(test::fixturesDir() + "/linux/minimal-vm");
    LabDetectiveCard card(host, processes);
    card.showReport(report({"one", "two", "three"}));
    EXPECT_EQ(card.headlineLabel()->text(), "All calm");
    EXPECT_EQ(card.headlineLabel()->color(), ThemePalette::orange()) << "orange however calm";
    EXPECT_EQ(card.shownBullets(), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(card.suggestionLabel()->text(), "Nothing to do.");
    // Taken while three bullets are shown, the most this test uses, so later reports need no more
    // rows than exist now.
    const qsizetype labels = card.findChildren<RoleLabel*>().size();

    card.showReport(report({"only"}));
    EXPECT_EQ(card.shownBullets(), QStringList{"only"});
    card.showReport(report({}));
    EXPECT_TRUE(card.shownBullets().isEmpty());
    card.showReport(report({"a", "b"}));
    // After three, one, no and two bullets the count must still be that of three: fewer would mean
    // rows were deleted, more that new ones were added beside the old.
    EXPECT_EQ(card.findChildren<RoleLabel*>().size(), labels) << "rows are reused, not rebuilt";

    // Copy replaces whatever the clipboard held, other types too.
    auto* held = new QMimeData;
    held->setHtml("<b>old</b>");
    // The clipboard takes ownership of the object here, so the test does not delete it.
    QGuiApplication::clipboard()->setMimeData(held);
    button(card, "Copy report")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), LabDetectiveCard::markdown(card.report()));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_EQ(host.toasts, QStringList{"Copied"});
}

TEST_F(LabReportCards, DetectiveRefreshStartsTheProcessMonitorAndLooksAgainHalfASecondLater) {
    ProcessMonitor processes(test::fixturesDir() + "/linux/minimal-vm");
    LabDetectiveCard card(host, processes);
    // A bullet of the test's own, so the comparison below fails if the click leaves the old report
    // standing.
    card.showReport(report({"stale"}));
    button(card, "Refresh report")->click();
    EXPECT_TRUE(processes.isRunning());
    // Compared by headline and bullets and not by id, because each investigation gets an id of its
    // own.
    const DetectiveReport fresh = ThermalDetective::investigate();
    EXPECT_EQ(card.report().headline, fresh.headline);
    EXPECT_EQ(card.report().bullets, fresh.bullets);
    // The id tells the second look from the first even when both find the same text.
    const QUuid first = card.report().id;
    ASSERT_TRUE(test::spinUntil([&] { return card.report().id != first; }, 5000)) << "the second look";
    processes.stop();
}

TEST_F(LabReportCards, SpeedTestCardHoldsItsBadgeHintAndPanel) {
    SpeedTestService service(QUrl("https://127.0.0.1:9"));
    LabSpeedTestCard card(host, service);
    auto* badge = card.findChild<CapsuleBadge*>();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "EXP");
    EXPECT_EQ(badge->fill(), ThemePalette::purple());
    QStringList texts;
    // Direct children only: labels nested inside the panel stay out of the list, which leaves the
    // card's title and hint in order.
    for (auto* label : card.findChildren<RoleLabel*>(Qt::FindDirectChildrenOnly)) texts.append(label->text());
    EXPECT_EQ(texts, (QStringList{"Network speed test",
                                  "Measures ping, download, and upload via Cloudflare’s public speed endpoints. No "
                                  "account. Experimental only."}));
    ASSERT_TRUE(card.panel());
    EXPECT_EQ(button(*card.panel(), "Start speed test") != nullptr, true);
}

TEST_F(LabReportCards, GhostRowsFiguresAndTheEmptyLine) {
    // Minutes keep two decimals and the present load none: 12.3456 becomes 12.35 and 99.6 becomes
    // 100.
    EXPECT_EQ(LabGhostCard::figuresFor({"cc1plus", 12.3456, 99.6}), "12.35 min · now 100%");
    // Not-a-number and infinity both print as a dash, with the units kept.
    EXPECT_EQ(LabGhostCard::figuresFor({"x", test::nan, test::inf}), "— min · now —%");

    GhostLoadTracker ghost;
    ProcessMonitor processes(test::fixturesDir() + "/linux/minimal-vm");
    LabGhostCard card(host, ghost, processes);
    // The card is not on screen yet, so isVisible() would be false for all its children;
    // isHidden() tells whether the label itself was hidden.
    EXPECT_FALSE(card.samplingLabel()->isHidden());
    EXPECT_EQ(card.samplingLabel()->text(), "Sampling… leave Lab open a minute while apps run.");
    EXPECT_TRUE(card.shownRows().isEmpty());

    QList<ProcessSnapshot> busy;
    // Loads rise from 10% for proc0 to 70% for the seventh process, so the ranking by load runs
    // opposite to the order of the list.
    for (int i = 0; i < 7; ++i) busy.append({i + 1, QString("proc%1").arg(i), 10.0 * (i + 1), 10, 100});
    // The busiest process gets the long name, which puts it in the first row and makes it the one
    // to be cut.
    busy[6].name = QString(200, 'w');
    ghost.ingest(busy, onClock(now));
    // The first list only sets the starting time. The second adds load times the time between: 70%
    // over one minute is 0.70 CPU-minutes, the figure in the first row.
    ghost.ingest(busy, onClock(now.addSecs(60)));
    EXPECT_TRUE(card.samplingLabel()->isHidden());
    const auto rows = card.shownRows();
    ASSERT_EQ(rows.size(), 5) << "the tracker's five";
    EXPECT_EQ(rows[0], std::pair(QString(200, 'w'), QStringLiteral("0.70 min · now 70%")));
    // The seven are cut to those at 70, 60, 50, 40 and 30%, and the last of these is proc2, at 10
    // × (2 + 1).
    EXPECT_EQ(rows[4].first, "proc2");

    // A long name is cut on its one line; the figures keep their width at the right.
    card.resize(280, 400);
    card.show();
    // Label widths mean something only once the events of showing and laying out the card have
    // run.
    ASSERT_TRUE(test::drainMainThread());
    for (auto* label : card.findChildren<RoleLabel*>()) {
        if (label->text() == "0.70 min · now 70%") {
            // The size hint is the width the full text asks for, so a label at least that wide
            // shows its figures uncut.
            EXPECT_GE(label->width(), label->sizeHint().width());
            EXPECT_LE(label->geometry().right(), card.width());
        }
        if (label->text() == QString(200, 'w')) {
            // Two hundred wide letters cannot fit in 280 pixels, so a narrower label shows that
            // the name gave way and did not stretch the row.
            EXPECT_LT(label->width(), 280);
        }
    }
}

TEST_F(LabReportCards, GhostRefreshCountsTheListThatIsCurrent) {
    GhostLoadTracker ghost;
    ProcessMonitor processes(test::fixturesDir() + "/linux/minimal-vm");
    LabGhostCard card(host, ghost, processes);
    card.refresh();  // a stopped monitor's list counts nothing
    EXPECT_TRUE(processes.isRunning());
    EXPECT_TRUE(ghost.rows().isEmpty());
    // The lists become current after a pass of the monitor that the first refresh started.
    // Refreshing then gives the tracker the list from which the next one is timed.
    ASSERT_TRUE(test::spinUntil([&] { return processes.areListsCurrent(); }));
    card.refresh();
    // A restarted monitor's first pass has no baseline to rate the processes by.
    // The tracker weighs a list by the whole milliseconds since the one before,
    // and a pass over the fixture takes less than one.
    const QDateTime counted = QDateTime::currentDateTime();
    ASSERT_TRUE(test::spinUntil([&] {
        return processes.areListsCurrent() && !processes.topByCPU().isEmpty() && QDateTime::currentDateTime() > counted;
    }));
    // The names are noted before the refresh, since the running monitor may replace its list once
    // the event loop turns again.
    QStringList listed;
    for (const ProcessSnapshot& p : processes.topByCPU()) listed.append(p.name);
    card.refresh();
    ASSERT_TRUE(test::spinUntil([&] { return !card.shownRows().isEmpty(); }, 5000));
    QStringList names;
    for (const auto& row : card.shownRows()) names.append(row.first);
    // The two lists may be in different orders, so only their names are compared. The equality
    // also relies on the fixture listing no more processes than the tracker's five rows.
    listed.sort();
    names.sort();
    // Two empty lists would compare equal, so the fixture must have listed something.
    EXPECT_FALSE(listed.isEmpty());
    EXPECT_EQ(names, listed);
    processes.stop();
}

TEST_F(LabReportCards, ReceiptLinesCopyAndReset) {
    EXPECT_EQ(LabReceiptCard::energyLine(0, 0, 0), "0.00 Wh est. · batt 0 min · AC 0 min");
    // 9000 watt-seconds / 3600 is 2.50 Wh; 1850 s / 60 is 30.8, rounded to 31 minutes; 7200 s / 60
    // is 120 minutes.
    EXPECT_EQ(LabReceiptCard::energyLine(9000, 1850, 7200), "2.50 Wh est. · batt 31 min · AC 120 min");
    EXPECT_EQ(LabReceiptCard::liveLine(12.345), "Live package power: 12.3 W");
    EXPECT_EQ(LabReceiptCard::liveLine(test::nan), "Live package power: — W");

    // The store is given its start twice, as a calendar time and as the same moment on the steady
    // clock, from which the tick below is measured.
    PowerReceiptStore receipt(now, onClock(now));
    GhostLoadTracker ghost;
    CPUMonitor cpu(test::fixturesDir() + "/linux/minimal-vm", test::fixturesDir() + "/linux/minimal-vm");
    LabReceiptCard card(host, receipt, ghost, cpu);
    EXPECT_EQ(card.liveLabel()->text(), LabReceiptCard::liveLine(cpu.packagePowerWatts()));
    // 36 W over the 5 s since the start is 180 watt-seconds, and 180 / 3600 is 0.05 Wh. Five
    // seconds on battery round to 0 minutes.
    receipt.tickAt(onClock(now.addSecs(5)), {.packageWatts = 36, .batteryPresent = true, .onAC = false});
    ASSERT_TRUE(test::spinUntil([&] { return card.energyLabel()->text() == "0.05 Wh est. · batt 0 min · AC 0 min"; }));

    // No ghost rows: a receipt without its quiet spenders.
    button(card, "Copy receipt")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), receipt.markdown({}));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains("Quiet spenders"));
    // Two lists a minute apart are needed for one row: the first starts the clock, the second
    // counts 50% for that minute.
    ghost.ingest({{1, "cc1plus", 50, 10, 1}}, onClock(now));
    ghost.ingest({{1, "cc1plus", 50, 10, 1}}, onClock(now.addSecs(60)));
    button(card, "Copy receipt")->click();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("## Quiet spenders (approx CPU-min)\n- cc1plus"));
    EXPECT_EQ(host.toasts, (QStringList{"Copied", "Copied"}));

    button(card, "Reset session")->click();
    // The store is cleared within the click, while the label catches up later and has to be
    // awaited.
    EXPECT_DOUBLE_EQ(receipt.wattSeconds(), 0);
    ASSERT_TRUE(test::spinUntil([&] { return card.energyLabel()->text() == "0.00 Wh est. · batt 0 min · AC 0 min"; }));
    EXPECT_EQ(host.toasts.last(), "Session reset");
}

}  // namespace
}  // namespace vantle
