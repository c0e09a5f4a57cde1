// The parity report across the battery's sources, its stored form, and the
// diagnostics text.
#include "battery/battery_test_support.h"
#include "settings/settings_keys.h"
#include "support/event_loop.h"
#include "support/fake_upower.h"
#include "support/own_process.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle::test {
namespace {

using Snapshot = BatteryMonitor::Snapshot;
using Report = BatteryMonitor::ParityReport;

// Stands for what one source read. It returns an optional so that it can be passed beside
// std::nullopt, which means the source gave nothing at all; an empty remaining means it gave a
// level but no time.
std::optional<Snapshot> source(int percent, std::optional<int> remaining) {
    Snapshot s;
    s.isPresent = true;
    s.levelPercent = percent;
    s.timeRemainingMinutes = remaining;
    return s;
}

// The quarter second is there on purpose: the report's text drops it, and the stored form has to
// keep it.
const QDateTime kChecked = QDateTime::fromString("2026-03-14T09:26:53.250Z", Qt::ISODateWithMs);

// The first two arguments are the monitor's own figures, the others those they are compared with.
// The source name and the time of the check are fixed, so reports built from equal figures are
// equal.
Report report(int level, std::optional<int> remaining, const std::optional<Snapshot>& api,
              const std::optional<Snapshot>& pmset, BatteryMonitor::ProfilerBattery profiler = {}) {
    return BatteryMonitor::makeParityReport(level, remaining, "UPower", api, pmset, profiler, kChecked);
}

TEST(ParityReport, TheWholeText) {
    // The levels span 64 to 65 and the times 192 to 195, inside the limits of 1 point and 5
    // minutes, though not equal. The health figure is printed but has no verdict of its own.
    const Report r = report(64, 192, source(64, 192), source(65, 195), {64, 91});
    EXPECT_EQ(r.detailText,
              "Vantle battery parity — v1.5.8\n"
              "Checked: 2026-03-14T09:26:53Z\n"
              "Vantle UI: 64%  rem=192  source=UPower\n"
              "UPower: 64%  rem=192 min\n"
              "pmset: 65%  rem=195 min\n"
              "system_profiler SoC: 64%  health=91%\n"
              "PASS charge % (within 1 pt)\n"
              "PASS remaining (within 5 min)");
    EXPECT_EQ(r.summary, "Matches local Linux sources");
    EXPECT_EQ(r.iopsPercent, 64);
    EXPECT_EQ(r.pmsetRemainingMin, 195);
    EXPECT_EQ(r.profilerHealth, 91);
    EXPECT_EQ(r.kelvasSource, "UPower");
    EXPECT_EQ(r.checkedAt, kChecked);
}

TEST(ParityReport, Verdicts) {
    EXPECT_TRUE(
        report(80, std::nullopt, source(80, std::nullopt), source(81, std::nullopt), {80, std::nullopt}).percentOK);
    // 80 against 82 is 2 points apart, one too many, while 190 against 192 minutes passes, so the
    // summary names the charge alone.
    const Report charge = report(80, 190, std::nullopt, source(82, 192));
    EXPECT_FALSE(charge.percentOK);
    EXPECT_TRUE(charge.detailText.contains("WARN charge % differ by >1 pt"));
    EXPECT_EQ(charge.summary, "Mismatch: charge %");

    // 190 to 196 is 6 minutes. With 195 as the furthest, exactly 5, the report further down still
    // passes.
    const Report apart = report(80, 190, source(80, 195), source(80, 196));
    EXPECT_FALSE(apart.remainingOK);
    EXPECT_TRUE(apart.detailText.contains("WARN remaining differ by >5 min"));
    EXPECT_EQ(apart.summary, "Mismatch: remaining time");
    EXPECT_TRUE(report(80, 190, source(80, 195), std::nullopt).remainingOK);
    EXPECT_EQ(report(70, 190, source(80, 195), source(80, 196)).summary, "Mismatch: % and remaining");

    // Only the own remaining time: nothing to compare.
    EXPECT_TRUE(report(80, 190, source(80, std::nullopt), std::nullopt).remainingOK);
    // Nothing but the own figures.
    const Report alone = report(80, std::nullopt, std::nullopt, std::nullopt);
    // With no other source, both verdicts are a pass: there is no disagreement to report.
    EXPECT_TRUE(alone.percentOK && alone.remainingOK);
    EXPECT_TRUE(alone.detailText.contains("\nUPower: —  rem=— min\n"));
    EXPECT_TRUE(alone.detailText.contains("\nVantle UI: 80%  rem=—  source=UPower\n"));
    EXPECT_TRUE(alone.detailText.contains("\nsystem_profiler SoC: —  health=—\n"));
}

TEST(ParityReport, FiguresLeftOutOfTheComparisonAreStillPrinted) {
    // Taken at face value, 0 % against 80 % and 65535 minutes against 190 would fail both checks.
    // A level of 0 and times of 0 or 65535 are therefore left out of the verdicts.
    const Report r = report(80, 190, source(0, 0), source(80, 65535));
    EXPECT_TRUE(r.percentOK);
    EXPECT_TRUE(r.remainingOK);
    EXPECT_TRUE(r.detailText.contains("\nUPower: 0%  rem=0 min\n"));
    EXPECT_TRUE(r.detailText.contains("\npmset: 80%  rem=65535 min\n"));
}

TEST(ParityReport, StoredForm) {
    // The own remaining time, pmset and the profiler are left empty, to show that an empty figure
    // gets no key at all instead of a null. QJsonObject returns its keys sorted, hence the
    // alphabetical list.
    const Report r = report(80, std::nullopt, source(80, 200), std::nullopt);
    const QJsonObject json = QJsonDocument::fromJson(r.toJsonData()).object();
    EXPECT_EQ(json.keys(), (QStringList{"checkedAt", "detailText", "iopsPercent", "iopsRemainingMin", "kelvasPercent",
                                        "kelvasSource", "percentOK", "remainingOK", "summary"}));
    EXPECT_DOUBLE_EQ(json["checkedAt"].toDouble(), 795173213.25);  // seconds since 2001-01-01 UTC
    EXPECT_EQ(Report::fromJsonData(r.toJsonData()), r);

    // From here on one thing at a time is altered in a good object. A missing required key rejects
    // the report as a whole.
    QJsonObject withoutSummary = json;
    withoutSummary.remove("summary");
    EXPECT_EQ(Report::fromJson(withoutSummary), std::nullopt);
    QJsonObject wrongType = json;
    // A figure that may be absent must still be a number when it is there: text is refused, not
    // read as absent.
    wrongType["iopsPercent"] = "80";
    EXPECT_EQ(Report::fromJson(wrongType), std::nullopt);
    QJsonObject fraction = json;
    // Percentages are whole numbers; 80.5 is refused rather than rounded.
    fraction["kelvasPercent"] = 80.5;
    EXPECT_EQ(Report::fromJson(fraction), std::nullopt);
    QJsonObject extra = json;
    // Unknown keys are ignored and an explicit null counts as absent, so the result equals the
    // report without them.
    extra["somethingNew"] = true;
    extra["pmsetPercent"] = QJsonValue::Null;
    EXPECT_EQ(Report::fromJson(extra), r);
    EXPECT_EQ(Report::fromJsonData("not json"), std::nullopt);
}

TEST_F(BatteryTest, AStoredReportIsPublishedFromCreation) {
    const Report stored = report(80, 190, source(80, 195), std::nullopt);
    defaults().setData(SettingsKeys::batteryLastParityReport, stored.toJsonData());
    // No refresh or start takes place: the constructed monitor has already read the stored report.
    EXPECT_EQ(monitorOn(sysfsFixture("absent"))->parityReport(), stored);

    QJsonObject broken = stored.toJson();
    broken.remove("summary");
    const QByteArray data = QJsonDocument(broken).toJson();
    defaults().setData(SettingsKeys::batteryLastParityReport, data);
    EXPECT_EQ(monitorOn(sysfsFixture("absent"))->parityReport(), std::nullopt);
    // Data that cannot be read as a report publishes none, and stays stored byte for byte instead
    // of being erased or overwritten.
    EXPECT_EQ(defaults().dataValue(SettingsKeys::batteryLastParityReport), data);
}

// Gives the check sources that disagree, so each figure in the report can be traced to where it
// came from: UPower says 64 % and 192 minutes, pmset 85 % and 260, the profiler 87 %.
class ParityCheck : public BatteryTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        BatteryTest::SetUp();
        upower = std::make_unique<FakeUPower>(systemBus().address());
        ASSERT_TRUE(upower->isRegistered());
        upower->setDevices({FakeUPower::battery(64, 2, 11520, 0, 7.24, 11.6)});
        upower->setOnBattery(true);
        tools.printing(BatteryMonitor::kPmsetPath, "pmset-discharging.txt");
        tools.printing(BatteryMonitor::kProfilerPath, "system_profiler.txt");
        m = monitorOn(sysfsFixture("absent"), tools.root());
        // The monitor's own figures are applied by hand, 85 % and 262 minutes, so no refresh is
        // needed and none can replace them before the check.
        Snapshot shown = *source(85, 262);
        shown.remainingSource = "pmset";
        m->apply(shown, at(0));
    }
    // Members are destroyed in reverse order, so the monitor, declared last, goes before the tools
    // and the service it reads from.
    std::unique_ptr<FakeUPower> upower;
    FakeTools tools;
    std::unique_ptr<BatteryMonitor> m;
};

TEST_F(ParityCheck, ComparesTheSourcesAndStoresTheReport) {
    QSignalSpy published(m.get(), &BatteryMonitor::parityReportChanged);
    QSignalSpy running(m.get(), &BatteryMonitor::parityRunningChanged);
    m->runParityCheck();
    m->runParityCheck();  // ignored while the first one runs
    EXPECT_TRUE(m->parityRunning());
    // The check runs in the background and its end is reported through the event loop.
    ASSERT_TRUE(spinUntil([&] { return !m->parityRunning(); }));
    // Leaves time for a second report, in case the second call had been queued instead of ignored.
    spinFor(100);
    EXPECT_EQ(published.count(), 1);
    // Once when the check begins and once when it ends.
    EXPECT_EQ(running.count(), 2);
    ASSERT_TRUE(m->parityReport());
    const Report& r = *m->parityReport();
    EXPECT_EQ(r.kelvasPercent, 85);
    EXPECT_EQ(r.iopsPercent, 64);
    EXPECT_EQ(r.iopsRemainingMin, 192);
    EXPECT_EQ(r.pmsetPercent, 85);
    EXPECT_EQ(r.pmsetRemainingMin, 260);
    EXPECT_EQ(r.profilerSoC, 87);
    EXPECT_EQ(r.profilerHealth, 91);
    // 64 to 87 % and 192 to 262 minutes are both far beyond the limits.
    EXPECT_EQ(r.summary, "Mismatch: % and remaining");
    EXPECT_EQ(Report::fromJsonData(*defaults().dataValue(SettingsKeys::batteryLastParityReport)), r);

    m->copyParityReport();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), r.detailText);
}

TEST_F(BatteryTest, CopyingWithoutAReportLeavesTheClipboardAlone) {
    // A known text beforehand tells a clipboard left alone from one that was cleared.
    QGuiApplication::clipboard()->setText("kept");
    monitorOn(sysfsFixture("absent"))->copyParityReport();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST_F(BatteryTest, Diagnostics) {
    auto m = monitorOn(sysfsFixture("discharging"));
    QSignalSpy applied(m.get(), &BatteryMonitor::passed);
    m->refresh();
    ASSERT_TRUE(spinUntil([&] { return applied.count() == 1; }));
    // Compared as one string, so the order of the lines and their rounding count too. The raw
    // ratio is 3420 of 4500 mAh, 76 %, and the health 4500 of 5000, 90 %. Pack power has two
    // decimals, -18.01, where the rate text has one.
    EXPECT_EQ(m->diagnosticsText(),
              "Vantle battery diagnostics — v1.5.8\n"
              "Menu / UI %: 76\n"
              "sysfs capacity: 76\n"
              "Raw mAh ratio: 76%\n"
              "mAh: 3420 / 4500\n"
              "Design mAh: 5000\n"
              "Maximum Capacity (health): 90%\n"
              "Cycles: 412\n"
              "Charging: false  OnAC: false  Source: Battery Power\n"
              "Rate: −18.0 W · 135 min  Pack W: -18.01\n"
              "Amperage: -1520 mA\n"
              "Voltage: 11850 mV\n"
              "Time remaining (min): 135  source=UPower/pmset\n"
              "Live pack-draw estimate (min): 135\n"
              "Paths: sysfs\n"
              "Note: Charge % follows UPower (same source as the desktop's battery indicator). Chemical gauge and "
              "raw mAh are diagnostics only.");
    m->copyDiagnostics();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), m->diagnosticsText());
}

TEST_F(BatteryTest, DiagnosticsWithoutABattery) {
    // Nothing has been collected yet, so the source is Unknown and the rate a dash, not the "No
    // battery" that a refresh would bring. Lines such as mAh, cycles and voltage are left out when
    // they have no value.
    EXPECT_EQ(monitorOn(sysfsFixture("absent"))->diagnosticsText(),
              "Vantle battery diagnostics — v1.5.8\n"
              "Menu / UI %: 0\n"
              "Charging: false  OnAC: false  Source: Unknown\n"
              "Rate: —  Pack W: 0.00\n"
              "Paths: sysfs + pmset\n"
              "Note: Charge % follows UPower (same source as the desktop's battery indicator). Chemical gauge and "
              "raw mAh are diagnostics only.");
}

}  // namespace
}  // namespace vantle::test
