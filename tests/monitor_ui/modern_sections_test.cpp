// The decisions of the modern style's sections, without pixels: scales,
// summaries, which rows show and what they read, a header's summary short of
// room, the fold on a stepped clock; and a process row's actions on a child
// process of this test, through its confirmation.
#include "monitor_ui/battery_parity_panel.h"
#include "monitor_ui/monitor_battery_section_view.h"
#include "monitor_ui/monitor_disk_section_view.h"
#include "monitor_ui/monitor_memory_section_view.h"
#include "monitor_ui/monitor_section.h"
#include "monitor_ui/monitor_network_section_view.h"
#include "monitor_ui/monitor_sensors_section_view.h"
#include "monitor_ui/monitor_tools_section_view.h"
#include "monitor_ui/process_row_stack.h"
#include "monitor_ui/process_usage_row.h"
#include "monitor_ui/section_chevron.h"
#include "platform/process_handle.h"
#include "settings/developer_mode_store.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/accessible_description.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/fold_reveal.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/pressable_view.h"
#include "ui_kit/role_label.h"

#include "support/event_loop.h"
#include "support/stepped_animation_clock.h"
#include "support/view_test_support.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vantle {
namespace {

using B = MonitorBatterySectionView;

// With no samples or small ones a graph keeps a floor as its top, so the scale of an idle graph is
// never zero: 10 for disk activity, 100 for network rates. Above the floor the largest sample sets
// the scale, wherever it stands in the history, as 250 does in {250, 3}.
TEST(ModernSections, GraphScalesNeverShrinkBelowTheirFloors) {
    EXPECT_EQ(MonitorDiskSectionView::activityPeak({}), 10);
    EXPECT_EQ(MonitorDiskSectionView::activityPeak({1, 3, 2}), 10);
    EXPECT_EQ(MonitorDiskSectionView::activityPeak({250, 3}), 250);
    EXPECT_EQ(MonitorNetworkSectionView::ratePeak({}), 100);
    EXPECT_EQ(MonitorNetworkSectionView::ratePeak({40}), 100);
    EXPECT_EQ(MonitorNetworkSectionView::ratePeak({12, 350}), 350);
    // The pack graph follows the same rule with a floor of 4 watts: 2.5 is raised to 4, while 9
    // stands as it is.
    EXPECT_EQ(B::packMaxWatts({2.5}), 4);
    EXPECT_EQ(B::packMaxWatts({9, 3}), 9);
    // This scale takes the larger of the history's peak and the second argument and adds a fifth:
    // max(20, 30) * 1.2 = 36 and 22 * 1.2 = 26.4. With 2 the product is only 2.4, so the floor of
    // 8 applies.
    EXPECT_DOUBLE_EQ(B::cpuGraphMaxWatts({20}, 30), 36);
    EXPECT_DOUBLE_EQ(B::cpuGraphMaxWatts({}, 22), 26.4);
    EXPECT_DOUBLE_EQ(B::cpuGraphMaxWatts({}, 2), 8);
    // The sparkline's maximum has no headroom: the second argument is the least it can be, and a
    // larger sample replaces it unchanged.
    EXPECT_EQ(B::sparkMaximum({}, 22), 22);
    EXPECT_EQ(B::sparkMaximum({31}, 22), 31);
}

TEST(ModernSections, BatteryRowsShowOnlyWhatTheBatteryTells) {
    // With the first flag set the percentage is the summary and the 7.3 watts do not appear;
    // without it the watts are shown and the level of 0 is left out.
    EXPECT_EQ(B::summaryFor(true, 84, 7.3), "84%");
    // 7.25 is exact in binary, so this is a true tie and fixes the rounding of halves upwards.
    // Formatting that rounds ties to even would read 7.2W.
    EXPECT_EQ(B::summaryFor(false, 0, 7.25), "7.3W");

    // Two estimates in minutes and the text expected of them; an empty `shown` means that the row
    // is left out.
    struct Draw {
        std::optional<int> live, remaining;
        std::optional<QString> shown;
    };
    // The live estimate is shown only when it is usable and clearly differs from the remaining
    // time. 130 against 151 is 21 minutes apart and reads 2 * 60 + 10, "2h 10m"; 130 against 125
    // is only 5 apart and is dropped, while 125 against 133, 8 apart, is kept. A live value of 0
    // or 65535 counts as no estimate, and so does either side missing.
    const Draw draws[] = {
        {130, 151, QStringLiteral("2h 10m")},
        {130, 125, std::nullopt},
        {45, 60, QStringLiteral("45 min")},
        {130, std::nullopt, std::nullopt},
        {0, 60, std::nullopt},
        {65535, 60, std::nullopt},
        {std::nullopt, 60, std::nullopt},
        {125, 133, QStringLiteral("2h 5m")},
    };
    // An absent value is printed as -1 in the failure message, which no row of the table uses as a
    // real number.
    for (const Draw& d : draws) {
        EXPECT_EQ(B::atCurrentDrawText(d.live, d.remaining), d.shown)
            << d.live.value_or(-1) << " vs " << d.remaining.value_or(-1);
    }
    // The gauge's percentage is worth a row only when it differs from the other one, even by a
    // single point. A missing reading gives no row either.
    EXPECT_EQ(B::chemicalGaugeText(80, 80), std::nullopt);
    EXPECT_EQ(B::chemicalGaugeText(81, 80), "81%");
    EXPECT_EQ(B::chemicalGaugeText(std::nullopt, 80), std::nullopt);
    // The two parts are independent: the separator appears only when both are there, and with
    // neither there is no text at all rather than an empty one.
    EXPECT_EQ(B::healthText(91, 212), "91% max · 212 cycles");
    EXPECT_EQ(B::healthText(91, std::nullopt), "91% max");
    EXPECT_EQ(B::healthText(std::nullopt, 212), "212 cycles");
    EXPECT_EQ(B::healthText(std::nullopt, std::nullopt), std::nullopt);
    // The first flag is needed for the list. The second hides it, unless the third is set too:
    // (true, true, true) shows the list and (true, true, false) does not.
    EXPECT_TRUE(B::showsTopEnergy(true, false, false));
    EXPECT_TRUE(B::showsTopEnergy(true, true, true));
    EXPECT_FALSE(B::showsTopEnergy(true, true, false));
    EXPECT_FALSE(B::showsTopEnergy(false, false, false));
}

TEST(ModernSections, TheParityPanelWritesEverySourceAndItsAbsence) {
    // Only some sources are filled in, so the profiler's percentage and Vantle's remaining minutes
    // stay empty and must read as a dash, not as 0.
    BatteryParityReport report;
    report.iopsPercent = 84;
    report.pmsetPercent = 84;
    report.kelvasPercent = 84;
    report.iopsRemainingMin = 151;
    report.pmsetRemainingMin = 151;
    EXPECT_EQ(BatteryParityPanel::linesFor(report), QStringList({"UPower 84% · pmset 84% · profiler — · Vantle 84%",
                                                                 "rem UPower 151 · pmset 151 · Vantle — min"}));
    // Without this value the report has two lines; setting it appends a third, which is why the
    // check looks at the last line.
    report.profilerHealth = 93;
    EXPECT_EQ(BatteryParityPanel::linesFor(report).last(), "System settings max capacity: 93%");
    // The verdict rests on two flags that are set here by hand. The first alone is not enough,
    // although the percentages that are present already agree at 84.
    report.percentOK = true;
    EXPECT_FALSE(BatteryParityPanel::isPass(report));
    report.remainingOK = true;
    EXPECT_TRUE(BatteryParityPanel::isPass(report));

    // Fixing the present moment makes the ages exact, however slowly the test runs.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    EXPECT_EQ(BatteryParityPanel::ageText(std::nullopt, now), "last check");
    // Ages are cut down to whole units, not rounded up: 130 s is 2 min 10 s and 7300 s is 2 h 100
    // s, so both read as 2 of their unit. With no earlier time the text names no age.
    EXPECT_EQ(BatteryParityPanel::ageText(now.addSecs(-130), now), "2 min. ago");
    EXPECT_EQ(BatteryParityPanel::ageText(now.addSecs(-7300), now), "2 hr. ago");
    EXPECT_EQ(BatteryParityPanel::ageText(now.addDays(-1), now), "1 day ago");
}

TEST(ModernSections, NetworkWeatherSensorsAndToolsTexts) {
    using N = MonitorNetworkSectionView;
    // The temperature has a fraction so that the row shows its rounding, 17.6 to 18.
    const WeatherService::Snapshot zurich{QStringLiteral("Zürich"), 17.6, QStringLiteral("Partly cloudy")};
    EXPECT_EQ(N::weatherRowsFor(true, zurich, false),
              (QList<N::WeatherRow>{{"row.weather", "18°C Partly cloudy"}, {"row.location", "Zürich"}}));
    // The loading row stands in only while there is no snapshot. With neither a snapshot nor a
    // load under way there are no rows, and the first flag switched off wins over both.
    EXPECT_EQ(N::weatherRowsFor(true, std::nullopt, true), (QList<N::WeatherRow>{{"row.weather", "Loading…"}}));
    EXPECT_TRUE(N::weatherRowsFor(true, std::nullopt, false).isEmpty());
    EXPECT_TRUE(N::weatherRowsFor(false, zurich, true).isEmpty());

    using S = MonitorSensorsSectionView;
    // A count of zero is shown as a dash, not as a number.
    EXPECT_EQ(S::summaryFor(0), "—");
    EXPECT_EQ(S::summaryFor(1), "1 readings");
    // Only the id and the group matter to the grouping; the other fields are the same filler for
    // each entry or repeat the id.
    const auto entry = [](const char* id, const char* group) {
        return SensorsMonitor::Entry{id, "TC0P", id, std::nullopt, "45", "°C", group};
    };
    // The input order is deliberately not the display order. Temperatures come before Fans
    // although they arrive later, the Power entry belongs to no displayed group and is dropped,
    // and entries keep their arrival order within a group, so f-2 follows f-1.
    const auto groups = S::groupsFor(
        {entry("f-1", "Fans"), entry("x-1", "Power"), entry("t-1", "Temperatures"), entry("f-2", "Fans")});
    // This has to stop the test on a wrong size, as the lines below index both groups.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].name, "Temperatures");
    EXPECT_EQ(groups[1].name, "Fans");
    EXPECT_EQ(groups[1].entries.size(), 2);
    EXPECT_EQ(groups[1].entries[1].id, "f-2");
    // A group with no entries is left out, so fans alone give one group and no empty Temperatures
    // heading.
    EXPECT_EQ(S::groupsFor({entry("f-1", "Fans")}).size(), 1);

    // Each score has its own placeholder, so one result can be shown while the other is still
    // missing. Scores are rounded to whole numbers, 1234.6 to 1235.
    EXPECT_EQ(MonitorToolsSectionView::scoresText(std::nullopt, std::nullopt), "1-core — · multi —");
    EXPECT_EQ(MonitorToolsSectionView::scoresText(1234.6, std::nullopt), "1-core 1235 · multi —");

    EXPECT_EQ(MonitorMemorySectionView::pressureColor("Critical"), ThemePalette::red());
    EXPECT_EQ(MonitorMemorySectionView::pressureColor("Warning"), ThemePalette::orange());
    // An empty pressure text gets the calm colour, not a warning one.
    EXPECT_EQ(MonitorMemorySectionView::pressureColor(""), ThemePalette::green());
}

TEST(ModernSections, ProcessRowValuesAndActions) {
    // The fields are pid, name, CPU percent, memory in MB and start time. 250 percent is a valid
    // reading, as a process can keep more than one core busy.
    const ProcessSnapshot hot{1, QStringLiteral("clang"), 250, 1536.4, 0};
    const auto cpu = ProcessUsageRow::valuesFor(hot, ProcessHighlight::cpu);
    EXPECT_EQ(cpu.first, "250.0%");
    // The text keeps the full 250 but the colour is the one for 100, so the colour scale ends
    // there.
    EXPECT_EQ(cpu.firstColor, UICustomizationStore::cpuColor(100));
    EXPECT_EQ(cpu.second, "1536 MB");
    // The second column's width depends on what it holds: 52 for a memory size here, 44 for a
    // percentage in the memory list below.
    EXPECT_EQ(cpu.secondWidth, 52);
    // The memory list swaps the two readings, so the value the list is about comes first, and its
    // first value takes a fixed purple instead of a colour that follows the load.
    const auto memory = ProcessUsageRow::valuesFor(hot, ProcessHighlight::memory);
    EXPECT_EQ(memory.first, "1536 MB");
    EXPECT_EQ(memory.firstColor, ThemePalette::purple());
    EXPECT_EQ(memory.second, "250.0%");
    EXPECT_EQ(memory.secondWidth, 44);
    // The first flag gives the question and the second adds the three further actions after it.
    // With neither flag the row offers nothing.
    EXPECT_EQ(ProcessUsageRow::actionsFor(true, false), QStringList{"Why hot?"});
    EXPECT_EQ(ProcessUsageRow::actionsFor(true, true), QStringList({"Why hot?", "Copy PID", "Reveal", "Quit"}));
    EXPECT_EQ(ProcessUsageRow::actionsFor(false, false), QStringList());
}

// Ten rows show the same actions: a screen reader hears whose process each acts on.
using ProcessRowNames = test::ViewTest;

TEST_F(ProcessRowNames, ActionsNameTheirProcessInTheInterfaceLanguage) {
    ProcessUsageRow row(ProcessSnapshot{1, QStringLiteral("clang"), 250, 1536.4, 0}, ProcessHighlight::cpu);
    QStringList names;
    // The search also returns hidden children, so all four buttons are found here although
    // developer mode has not been switched on.
    for (auto* button : row.findChildren<PlainTextButton*>()) {
        names.append(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name));
    }
    EXPECT_EQ(names, QStringList({"Why is clang hot?", "Copy PID: clang", "Reveal: clang", "Quit: clang"}));
    // The row already exists when the language changes, so its accessible names have to be
    // rewritten in place, with the process name put where the German sentence needs it.
    DisplayPreferencesStore::shared().setLanguage(AppLanguage::german);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(row.findChildren<PlainTextButton*>().first())->text(QAccessible::Name),
        QString::fromUtf8("Warum ist clang heiß?"));
}

// Gives each test a real child process that a row may signal. The child belongs to the fixture
// until a test has reaped it; that test must then set `child` to -1, so that TearDown does not
// signal a pid that may have been given to another process.
class ProcessRowQuit : public test::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        child = ::fork();
        // The child only sleeps until a signal ends it. Should pause return, _exit leaves without
        // running the destructors and exit handlers copied from the test process.
        if (child == 0) {
            ::pause();
            ::_exit(0);
        }
        // A failed fork gives -1. A fatal failure here makes gtest skip the test's body, though
        // TearDown still runs.
        ASSERT_GT(child, 0);
    }
    void TearDown() override {
        // The guard matters beyond tidiness: kill with a pid of -1 would send SIGKILL to every
        // process this user may signal. The wait afterwards keeps the dead child from staying
        // behind as a zombie.
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        // The store is shared by all tests of the process, so a test that switches developer mode
        // on must not leave it on for the next.
        DeveloperModeStore::shared().setIsEnabled(false);
        ViewTest::TearDown();
    }
    // Finds a button by its exact text, so the tests pin the wording that the user picks from. The
    // result is null if there is no match.
    static QPushButton* button(QMessageBox* box, const QString& text) {
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == text) return qobject_cast<QPushButton*>(b);
        }
        return nullptr;
    }
    // The pid of the child still to be reaped, or -1 when there is none.
    pid_t child = -1;
};

TEST_F(ProcessRowQuit, DeveloperModeShowsTheActionsAndTheConfirmationSendsTheChosenSignal) {
    // The start time goes with the pid because a pid alone can be reused; the two together name
    // this one process.
    const ProcessSnapshot process{child, QStringLiteral("sleeper"), 3, 2, platform::ProcessHandle::startTimeOf(child)};
    ProcessUsageRow row(process, ProcessHighlight::cpu);
    // The question is offered at 3 percent as well, so it does not depend on a high load.
    EXPECT_EQ(row.visibleActions(), QStringList{"Why hot?"});
    // The row already exists and must follow the switch without being rebuilt.
    DeveloperModeStore::shared().setIsEnabled(true);
    EXPECT_EQ(row.visibleActions(), QStringList({"Why hot?", "Copy PID", "Reveal", "Quit"}));

    // Cancel: nothing happens.
    row.action("Quit")->click();
    // The click returns with the confirmation still open, so the test can go on to inspect it and
    // press its buttons.
    ASSERT_NE(row.quitConfirmation(), nullptr);
    // Named in the text: attached dialogs show no title bar.
    EXPECT_EQ(row.quitConfirmation()->text(), "Quit sleeper?");
    EXPECT_EQ(row.quitConfirmation()->informativeText(), ProcessUsageRow::kQuitMessage);
    button(row.quitConfirmation(), "Cancel")->click();
    // The confirmation goes away through the event loop, not within the click. Waiting for it also
    // ensures that the next Quit opens a new one.
    ASSERT_TRUE(test::spinUntil([&] { return row.quitConfirmation() == nullptr; }));
    // With WNOHANG a result of 0 means that the child exists and has not ended; a child that had
    // died would give its pid.
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0);

    row.action("Quit")->click();
    button(row.quitConfirmation(), "Send SIGTERM")->click();
    int status = 0;
    // Blocks until the child has ended, since a signal is sent at once but takes effect a little
    // later. This also reaps it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The status tells which signal ended the child, so a SIGKILL sent in place of the chosen
    // SIGTERM would show here.
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(row.outcomeText().isEmpty());
    // The pid has been reaped and is no longer this test's to signal.
    child = -1;

    // The process is gone: a second try is refused and says so.
    ASSERT_TRUE(test::spinUntil([&] { return row.quitConfirmation() == nullptr; }));
    // The row still holds the old snapshot, so it offers Quit for a process that no longer exists.
    // The refusal is known as soon as the button is pressed.
    row.action("Quit")->click();
    button(row.quitConfirmation(), "Force quit (SIGKILL)")->click();
    EXPECT_EQ(row.outcomeText(), "The process has ended.");
}

// The top list changes members every few samples: a row whose process left
// serves a newcomer as a new row would, but a row whose confirmation is open
// goes with it, so that answer can never reach another process.
TEST_F(ProcessRowQuit, AStackGivesARowWhoseProcessLeftToANewcomerButNeverOneMidConfirmation) {
    DeveloperModeStore::shared().setIsEnabled(true);
    const unsigned long long started = platform::ProcessHandle::startTimeOf(child);
    const ProcessSnapshot sleeper{child, QStringLiteral("sleeper"), 3, 2, started};
    // A made-up process whose quit is bound to be refused; the refusal leaves an outcome text on
    // its row.
    const ProcessSnapshot gone{999'991, QStringLiteral("gone"), 2, 1, 1};
    ProcessRowStack stack(ProcessHighlight::cpu);
    stack.setProcesses({sleeper, gone});
    ASSERT_EQ(stack.rows().size(), 2);
    ProcessUsageRow* sleeperRow = stack.rows()[0];
    ProcessUsageRow* goneRow = stack.rows()[1];
    // Brings this row into the state to be tested: an outcome on display, but no confirmation open
    // any more. Such a row may be handed on.
    goneRow->action("Quit")->click();
    button(goneRow->quitConfirmation(), "Force quit (SIGKILL)")->click();
    ASSERT_FALSE(goneRow->outcomeText().isEmpty());
    ASSERT_TRUE(test::spinUntil([&] { return goneRow->quitConfirmation() == nullptr; }));
    sleeperRow->action("Quit")->click();
    ASSERT_NE(sleeperRow->quitConfirmation(), nullptr);
    // The row is expected to be deleted later. The QPointer then becomes null, whereas the plain
    // pointer would dangle.
    const QPointer<ProcessUsageRow> heldSleeperRow(sleeperRow);

    const ProcessSnapshot first{::getpid(), QStringLiteral("first"), 9, 4, 0};
    // `gone` leaves and `first` arrives, while the sleeper stays with its confirmation open. The
    // row freed by `gone` goes to `first` and must carry nothing over.
    stack.setProcesses({sleeper, first});
    ASSERT_EQ(stack.rows().size(), 2);
    EXPECT_EQ(stack.rows()[0], sleeperRow) << "a row stays with its process";
    EXPECT_NE(sleeperRow->quitConfirmation(), nullptr);
    EXPECT_EQ(stack.rows()[1], goneRow);
    EXPECT_EQ(goneRow->snapshot(), first);
    EXPECT_TRUE(goneRow->outcomeText().isEmpty()) << "the last process's outcome";

    const ProcessSnapshot second{1, QStringLiteral("second"), 8, 3, 0};
    // Now the sleeper leaves with its confirmation open, so its row is destroyed within this call
    // and `second` gets another. `first` keeps the row it was given before.
    stack.setProcesses({second, first});
    ASSERT_EQ(stack.rows().size(), 2);
    EXPECT_TRUE(heldSleeperRow.isNull()) << "the row of a confirmation whose process left";
    EXPECT_EQ(stack.rows()[0]->snapshot(), second);
    EXPECT_EQ(stack.rows()[1], goneRow);
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "the sleeper was signalled";
}

// AAA's confirmation is open when AAA ends and BBB starts under its pid (the
// child here is BBB; AAA is its pid with another start time): the answer
// reaches no process, and once the list shows BBB, AAA's row and its
// confirmation are gone and BBB's row is a new one.
TEST_F(ProcessRowQuit, AConfirmationAnswersOnlyTheProcessItWasOpenedFor) {
    DeveloperModeStore::shared().setIsEnabled(true);
    const unsigned long long started = platform::ProcessHandle::startTimeOf(child);
    // The same pid with a start time one unit earlier makes a different process, without waiting
    // for the system to reuse a pid.
    const ProcessSnapshot aaa{child, QStringLiteral("AAA"), 50, 10, started - 1};
    const ProcessSnapshot bbb{child, QStringLiteral("BBB"), 1, 2, started};
    ProcessRowStack stack(ProcessHighlight::cpu);
    stack.setProcesses({aaa});
    ProcessUsageRow* aaaRow = stack.rows()[0];

    aaaRow->action("Quit")->click();
    ASSERT_NE(aaaRow->quitConfirmation(), nullptr);
    EXPECT_EQ(aaaRow->quitConfirmation()->text(), "Quit AAA?");
    button(aaaRow->quitConfirmation(), "Send SIGTERM")->click();
    // The pid does exist, so this text differs from the one for a process that has simply ended.
    EXPECT_EQ(aaaRow->outcomeText(), "The process has ended; its pid now belongs to another process.");
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "BBB was signalled";

    ASSERT_TRUE(test::spinUntil([&] { return aaaRow->quitConfirmation() == nullptr; }));
    // Opens the confirmation again, so that the list changes while it is waiting for an answer.
    aaaRow->action("Quit")->click();
    ASSERT_NE(aaaRow->quitConfirmation(), nullptr);
    const QPointer<ProcessUsageRow> heldAaaRow(aaaRow);
    const QPointer<QMessageBox> heldConfirmation(aaaRow->quitConfirmation());
    // The pid is unchanged, so a stack that matched rows by pid alone would keep AAA's row here.
    // The start time makes it a departure and an arrival.
    stack.setProcesses({bbb});
    EXPECT_TRUE(heldAaaRow.isNull()) << "AAA's row went on showing BBB";
    EXPECT_TRUE(heldConfirmation.isNull());
    ASSERT_EQ(stack.rows().size(), 1);
    EXPECT_EQ(stack.rows()[0]->snapshot(), bbb);
    EXPECT_EQ(stack.rows()[0]->quitConfirmation(), nullptr);

    // New readings keep the row and its confirmation, which answers for its process.
    ProcessUsageRow* bbbRow = stack.rows()[0];
    bbbRow->action("Quit")->click();
    // Only the CPU reading changes; pid and start time, which identify the process, stay the same.
    ProcessSnapshot busier = bbb;
    busier.cpuPercent = 90;
    stack.setProcesses({busier});
    ASSERT_EQ(stack.rows(), QList<ProcessUsageRow*>{bbbRow});
    ASSERT_NE(bbbRow->quitConfirmation(), nullptr);
    button(bbbRow->quitConfirmation(), "Send SIGTERM")->click();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    child = -1;
}

using ProcessStack = test::ViewTest;

// Each sample may reorder the top list, change its readings' digits or bring
// a newcomer into a row: none changes the list's size, and none may cost a
// layout pass of the panel around it. A list that grows does.
TEST_F(ProcessStack, ReorderedReadingsAndNewcomersAskNoLayoutOfWhatHoldsTheList) {
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    auto* stack = new ProcessRowStack(ProcessHighlight::cpu);
    column->addWidget(stack);
    column->addStretch(1);
    // Both start with one digit before the point, so that the first step can widen the texts.
    stack->setProcesses({{101, QStringLiteral("alpha"), 9.5, 120, 0}, {102, QStringLiteral("beta"), 3.5, 80, 0}});
    holder.resize(320, 240);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    // Delivers the layout requests left from showing the window, so that they are not counted
    // below.
    QCoreApplication::sendPostedEvents();
    ProcessUsageRow* alpha = stack->rows()[0];
    ProcessUsageRow* beta = stack->rows()[1];
    ASSERT_LT(alpha->geometry().bottom(), beta->y());
    const int listHeight = stack->height();
    // Counts from here on the layout requests that reach the holder, which is how a child's
    // changed size would make itself known.
    const test::EventCounter layouts(&holder, QEvent::LayoutRequest);

    struct Step {
        const char* name;
        QList<ProcessSnapshot> processes;
    };
    // The first step takes beta from 3.5 to 12.5 and alpha from 9.5 to 10.5, and alpha's memory
    // from 120 to 1120, so order and text widths change at once. The second replaces beta with a
    // far longer name and pid.
    const Step steps[] = {
        {"beta climbs above alpha and both readings gain a digit",
         {{102, QStringLiteral("beta"), 12.5, 80, 0}, {101, QStringLiteral("alpha"), 10.5, 1120, 0}}},
        {"a newcomer with a longer name and pid takes beta's row",
         {{4194301, QStringLiteral("a-newcomer-with-a-long-name"), 50, 9, 0},
          {101, QStringLiteral("alpha"), 0.5, 1120, 0}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        stack->setProcesses(step.processes);
        // Layout requests are posted events; without delivering them the count would be 0 whatever
        // the stack had asked for.
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(stack->rows().size(), 2);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(stack->rows()[i]->snapshot(), step.processes[i]);
        EXPECT_LT(stack->rows()[0]->geometry().bottom(), stack->rows()[1]->y());
        for (int i = 0; i < 2; ++i) {
            // The name at the row's left edge, the readings side by side at its right.
            ProcessUsageRow* row = stack->rows()[i];
            // Finds the label by its text and returns its rectangle in the row's coordinates, so
            // that labels nested at different depths can be compared.
            const auto label = [row](const QString& text) -> QRect {
                for (const RoleLabel* l : row->findChildren<RoleLabel*>()) {
                    if (l->text() == text) return QRect(l->mapTo(row, QPoint(0, 0)), l->size());
                }
                return {};
            };
            const ProcessUsageRow::Values values = ProcessUsageRow::valuesFor(step.processes[i], ProcessHighlight::cpu);
            const QRect name = label(step.processes[i].name);
            const QRect first = label(values.first);
            const QRect second = label(values.second);
            EXPECT_EQ(row->width(), stack->width());
            EXPECT_EQ(name.left(), 0);
            // QRect::right is the last pixel inside, one less than left plus width, so a label
            // that touches the edge ends at the row's width - 1.
            EXPECT_EQ(second.right(), row->width() - 1);
            // One pixel past the first reading, plus a gap of 6, is where the second one starts.
            EXPECT_EQ(first.right() + 1 + 6, second.left());
        }
        EXPECT_EQ(stack->height(), listHeight);
        EXPECT_EQ(layouts.count, 0);
    }
    // In the first step beta's row moved to the top along with beta; in the second it stays there
    // and shows the newcomer.
    EXPECT_EQ(stack->rows()[0], beta) << "a row whose process left serves the newcomer";

    // The counterpart to the steps above: a third row does change the height, so a request must
    // now arrive. It also shows that the counter can see one.
    stack->setProcesses({{101, QStringLiteral("alpha"), 0.5, 1120, 0},
                         {103, QStringLiteral("gamma"), 0.2, 5, 0},
                         {104, QStringLiteral("delta"), 0.1, 4, 0}});
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(layouts.count, 0);
    EXPECT_GT(stack->height(), listHeight);
    EXPECT_LT(stack->rows()[1]->geometry().bottom(), stack->rows()[2]->y());
}

// A section of fixed texts in a column of its own, above a second one.
class BareSection : public MonitorSection {
public:
    // The body's fixed height of 160 lets the fold test work out the closed height from the open
    // one.
    BareSection(const QString& title, const Setting<bool>& expansion) : MonitorSection(title, Qt::blue, expansion) {
        auto* body = new QWidget;
        body->setFixedHeight(160);
        content()->addWidget(body);
    }

protected:
    void applyTexts() override {}
    void refresh() override {}
};

// Stacks two sections without margins or spacing, so the second starts exactly where the first
// ends. The layout makes both children of the window, which owns them; the pointers are only for
// access.
class SectionHeader : public test::ViewTest {
protected:
    void SetUp() override {
        test::ViewTest::SetUp();
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        section = new BareSection(QStringLiteral("Memory"), SettingsKeys::sectionExpandedMemory);
        below = new BareSection(QStringLiteral("Disk"), SettingsKeys::sectionExpandedDisk);
        column->addWidget(section);
        column->addWidget(below);
        // The stretch takes up the spare height, which would otherwise be shared out to the
        // sections and change their measured heights.
        column->addStretch(1);
        window.resize(400, 600);
        window.show();
        laidOut();
    }
    // Laying out one widget can post a request to its parent, so several passes let a change
    // travel up to the window. Only layout requests are delivered; other posted events keep
    // waiting.
    static void laidOut() {
        for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // The header `room` points wider than it needs without its summary.
    void giveRoom(int room) {
        RoleLabel* summary = section->summaryLabel();
        // The header's minimum width includes the summary's own minimum. Taking that out leaves
        // what the title, the chevron and the spacing need.
        const int others = section->header()->layout()->minimumSize().width() - summary->minimumWidth();
        window.resize(others + room, window.height());
        laidOut();
    }
    double naturalWidth(const QString& text) const {
        return FittedText::advance(section->summaryLabel()->font(), text);
    }

    QWidget window;
    BareSection* section = nullptr;
    BareSection* below = nullptr;
};

// The summary shrinks to 0.8 of its size within the room the header leaves it,
// then is cut; the title keeps its width. A new reading asks a layout pass only
// when the summary's width changes, and none while it fills its room.
TEST_F(SectionHeader, ASummaryShortOfRoomShrinksToFourFifthsThenIsCut) {
    const QString reading = QStringLiteral("12.3 GB of 16 GB · 77%");
    section->setSummary(reading);
    RoleLabel* summary = section->summaryLabel();
    // The title is the first label found in a section.
    RoleLabel* title = section->findChild<RoleLabel*>();
    const double size = summary->font().pointSizeF();
    const double natural = naturalWidth(reading);

    // Room for the reading at a scale of its font size, or a share of its width.
    const auto roomAt = [&](double scale) {
        // Measures the text in the scaled font instead of multiplying its width, as glyph widths
        // need not scale evenly. Rounding up keeps the last fraction of a pixel from causing a
        // cut.
        QFont scaled = summary->font();
        scaled.setPointSizeF(size * scale);
        return int(std::ceil(FittedText::advance(scaled, reading)));
    };
    struct Case {
        const char* name;
        int room;
        double smallest;  // times the font size
        double largest;
        bool cut;
    };
    // Guards the cases themselves: if the shrunk text were hardly narrower than the full one, they
    // would not tell shrinking from fitting.
    ASSERT_LT(roomAt(0.8), natural - 10);
    // With a natural width of 200, say, the first case has 300 of room and needs no change, and
    // the last has 120, which is below even the smallest size, so the text must be cut as well.
    // Four points less than the 0.8 width already forces a cut.
    const Case cases[] = {
        {"room to spare", int(1.5 * natural), 1, 1, false},
        {"what 0.8 of its size needs", roomAt(0.8), 0.8, 0.99, false},
        {"a little less", roomAt(0.8) - 4, 0.8, 0.8, true},
        {"far less", int(0.6 * natural), 0.8, 0.8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        giveRoom(c.room);
        const FittedText shown = summary->shownText();
        // The summary takes no more than its text needs, and no more than the header leaves it.
        EXPECT_EQ(summary->width(), std::min(int(std::ceil(natural)), c.room));
        EXPECT_GE(shown.font.pointSizeF(), c.smallest * size - 0.01);
        EXPECT_LE(shown.font.pointSizeF(), c.largest * size + 0.01);
        EXPECT_LE(shown.width(), summary->width() + 0.5);
        EXPECT_EQ(shown.text.endsWith(QStringLiteral("…")), c.cut);
        if (!c.cut) {
            EXPECT_EQ(shown.text, reading);
        }
        EXPECT_EQ(title->width(), title->sizeHint().width()) << "the title keeps its width";
    }

    const test::EventCounter layouts(section->header(), QEvent::LayoutRequest);
    // The room is still the 0.6 of the natural width set by the last case, and this longer reading
    // overfills it as well, so nothing needs laying out again.
    section->setSummary(QStringLiteral("15.9 GB of 16 GB · 99% and more"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(layouts.count, 0) << "a reading wider than the room keeps the summary's width";
    giveRoom(int(2 * natural));
    // Giving room causes layout requests of its own, so the new reading is measured against the
    // count after them.
    const int before = layouts.count;
    section->setSummary(reading);
    laidOut();
    EXPECT_GT(layouts.count, before);
    EXPECT_EQ(summary->width(), int(std::ceil(natural))) << "with room to spare, as wide as its text";
}

// Header and divider stay; the body's fold runs on the spring frame by frame,
// the chevron turning with it and the section below following, until it rests.
TEST_F(SectionHeader, TheBodyFoldsOnTheSpringAndWhatLiesBelowFollows) {
    VantleMotion::setAnimationsEnabled(true);
    // Frames come only when the test steps this clock, so each one can be checked and the run does
    // not depend on the machine's speed.
    test::SteppedAnimationClock clock;
    auto* chevron = section->findChild<SectionChevron*>();
    ASSERT_TRUE(section->isExpanded());
    const int open = section->height();
    const int closed = open - 160 - 10;  // the body and its bottom inset
    EXPECT_EQ(chevron->openness(), 1);

    for (const bool opening : {false, true}) {
        SCOPED_TRACE(opening);
        // The click changes the expanded state at once, while the height only starts to move; the
        // two agree again when the fold rests.
        section->header()->click();
        EXPECT_EQ(section->isExpanded(), opening);
        EXPECT_TRUE(section->fold()->isMoving());
        QList<int> heights;
        while (section->fold()->isMoving()) {
            // Ends the loop if the fold should never come to rest.
            ASSERT_LT(heights.size(), 100) << "the fold never rests";
            ASSERT_TRUE(clock.step());
            laidOut();
            heights << section->height();
            EXPECT_EQ(chevron->openness(), section->fold()->openness());
            // The closed part is constant, so the fold's height accounts for the whole change in
            // each frame, and the chevron must show the same progress.
            EXPECT_EQ(section->height(), closed + section->fold()->height());
            EXPECT_EQ(below->y(), section->geometry().bottom() + 1);
        }
        // The spring moves the fold for at least 0.4 s: a frame for each frame time.
        EXPECT_GE(heights.size(), 400 / test::SteppedAnimationClock::kFrameMs);
        EXPECT_EQ(heights.last(), opening ? open : closed);
        // On its way every frame, but for the spring's overshoot of a pixel.
        for (qsizetype i = 1; i < heights.size(); ++i) {
            EXPECT_LE(opening ? heights[i - 1] - heights[i] : heights[i] - heights[i - 1], 1) << i;
        }
        // Seen on its way, not landing at once.
        const auto midway = [&](int height) { return height > closed + 20 && height < open - 20; };
        // Frames within 20 pixels of either end do not count, so a fold that jumped from one end
        // to the other would fail.
        EXPECT_GE(std::count_if(heights.cbegin(), heights.cend(), midway), 2);
        EXPECT_TRUE(test::spinUntil([&] { return !clock.isRunning(); })) << "the frames stop at rest";
    }
}

// A screen reader hears whether a section is open.
TEST_F(SectionHeader, TellsAScreenReaderWhetherItIsExpanded) {
    QAccessibleInterface* header = QAccessible::queryAccessibleInterface(section->header());
    ASSERT_NE(header, nullptr);
    // The section starts open, so the first round reads the initial state without a click; the
    // other two check the change each way.
    for (const bool expanded : {true, false, true}) {
        SCOPED_TRACE(expanded);
        if (section->isExpanded() != expanded) section->header()->click();
        // The state is a copy taken at this moment, so it has to be fetched again after each
        // click.
        const QAccessible::State state = header->state();
        EXPECT_TRUE(state.expandable);
        EXPECT_EQ(bool(state.expanded), expanded);
        EXPECT_EQ(bool(state.collapsed), !expanded);
    }
}

}  // namespace
}  // namespace vantle
