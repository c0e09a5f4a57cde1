/*
 * Checks how process lists become build-tool names, and how the shared detector turns a run of
 * ticks into a build, a cool-down and a ledger entry. Each fixture test feeds tickAt with a second
 * and a process list, then reads the detector's flags, the BuildLedger, SamplingDemand and the
 * verbose log. Detector, ledger and log outlive a test, so set-up clears them. Ticks build on one
 * another: the expected spans count from earlier ticks, so moving one tick shifts the checks after
 * it.
 */
#include "lab/build_ledger.h"
#include "lab/compile_farm_detector.h"
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "sampling/sampling_demand.h"
#include "settings/developer_mode_store.h"
#include "settings/settings_keys.h"
#include "support/defaults_sandbox.h"
#include "support/file_bytes.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Names match whole and by case: "Clang", "clang-15" and "makedepend" yield nothing, while
// "/usr/bin/clang" is cut to its last component. The result has no duplicates and is sorted with
// capitals first, so "CompileAssetCatalog" stands before "cargo"; expected lists must be written
// in that order.
TEST(CompileFarmDetector, MatchesBuildToolsByTheirExactNameOrLastPathComponent) {
    const struct {
        QStringList processes;
        QStringList tools;
    } cases[] = {
        {{"/usr/bin/clang", "bash"}, {"clang"}},
        {{"Clang", "clang-15", "clang++-15", "cc", "gcc"}, {}},
        {{"cc1plus", "cc1", "cc1plus", "as", "ld.lld"}, {"as", "cc1", "cc1plus", "ld.lld"}},
        {{"ninja", "cmake", "make", "mold", "collect2", "ld.gold", "ld.bfd"},
         {"cmake", "collect2", "ld.bfd", "ld.gold", "make", "mold", "ninja"}},
        {{"rustc", "cargo", "swift-frontend", "metal-ac", "CompileAssetCatalog"},
         {"CompileAssetCatalog", "cargo", "metal-ac", "rustc", "swift-frontend"}},
        {{"makedepend", "assemble", "xcodebuilder"}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompileFarmDetector::buildToolNames(c.processes), c.tools) << c.processes.join(",").toStdString();
    }
}

// The shared detector walked through a build on a clock of the test's own.
class Detector : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        DefaultsSandbox::SetUp();
        reset();
        BuildLedger::shared().clear();
        // The log file outlives a test: each one reads only its own lines.
        DeveloperModeStore::shared().flushLog();
        // The flush comes first: lines still pending from an earlier test could otherwise reach
        // the log after the removal and be counted here.
        QFile::remove(DeveloperModeStore::logFileURL());
        DeveloperModeStore::shared().setVerboseLogging(true);
    }
    void TearDown() override {
        reset();
        DeveloperModeStore::shared().setVerboseLogging(false);
        DefaultsSandbox::TearDown();
    }
    // Switching the mode off clears the build and its session without a tick.
    static void reset() {
        // applyPreference must see the stored false. Removing the key afterwards leaves the mode
        // at its default, under which ticks count, so no test has to switch it on.
        defaults().setBool(SettingsKeys::compileFarmMode, false);
        CompileFarmDetector::shared().applyPreference();
        defaults().remove(SettingsKeys::compileFarmMode);
    }
    // A tick `second`s on; the wall clock is `wallStep` seconds off by then.
    void tickAt(int second, const QStringList& processes, double temperature = 60) {
        // The first time drives the spans, the second dates the ledger entry. With a wallStep of
        // -86400, second 16 is still 16 s on the monotonic clock but t0 - 86384 on the wall clock.
        detector.tickAt(CompileFarmDetector::Clock::time_point(std::chrono::seconds(second)),
                        t0.addSecs(second + wallStep), processes, temperature);
    }
    static QString logText() {
        DeveloperModeStore::shared().flushLog();
        return QString::fromUtf8(test::readFile(DeveloperModeStore::logFileURL()));
    }

    CompileFarmDetector& detector = CompileFarmDetector::shared();
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // Matches as "as" and "cc1plus": bash is no tool, and the path loses its folder.
    const QStringList compiling{"bash", "cc1plus", "/usr/bin/as"};
    qint64 wallStep = 0;
};

TEST_F(Detector, AShortRunOfToolsConfirmsNoBuild) {
    // Ticks at 0, 4, 8 and 12 span 12 s, short of the 15 s a build needs, yet the matched names
    // already show.
    for (int second = 0; second <= 12; second += 4) tickAt(second, compiling);
    EXPECT_EQ(detector.matchedNames(), QStringList({"as", "cc1plus"}));
    EXPECT_FALSE(detector.isBuilding());
    // The run ends unconfirmed, so it leaves neither a cool-down nor a ledger entry nor a log line
    // behind.
    tickAt(16, {"bash"});
    tickAt(60, {"bash"});
    EXPECT_TRUE(detector.matchedNames().isEmpty());
    EXPECT_FALSE(detector.isBuilding());
    EXPECT_FALSE(detector.isCoolingDown());
    EXPECT_TRUE(BuildLedger::shared().entries().isEmpty());
    EXPECT_FALSE(logText().contains("compile farm"));
}

TEST_F(Detector, ABuildIsConfirmedSurvivesPausesEndsIntoTheLedgerAndCoolsDown) {
    // Counts the changes that alter the boost: 1 at the confirmation, 2 at the build's end, 3 at
    // the end of the cool-down. Pauses inside the build emit nothing.
    QSignalSpy replans(&detector, &CompileFarmDetector::samplingReplanNeeded);
    for (int second = 0; second <= 12; second += 4) tickAt(second, compiling, 55);
    EXPECT_FALSE(detector.isBuilding());
    // At 12 the run was 3 s short; this is the first tick past 15 s.
    tickAt(16, compiling, 70);
    EXPECT_TRUE(detector.isBuilding()) << "the fifth tick, 16 s after the first";
    EXPECT_TRUE(detector.forceSpeaking());
    EXPECT_TRUE(SamplingDemand::buildBoosting());
    EXPECT_DOUBLE_EQ(detector.peakTempThisBuild(), 70) << "the peak starts at the confirmation";
    EXPECT_EQ(replans.count(), 1);

    // The 80 and 95 measured with only bash running lie above the 78 that follows with tools, so a
    // peak of 78 shows that ticks without tools leave it alone.
    tickAt(20, {"bash"}, 80);
    tickAt(40, {"bash"}, 95);  // 20 s without tools: still the same build
    EXPECT_TRUE(detector.isBuilding());
    tickAt(44, {"ninja", "/usr/lib/gcc/x86_64-linux-gnu/12/cc1"}, 78);
    EXPECT_DOUBLE_EQ(detector.peakTempThisBuild(), 78) << "temperatures between tool runs are not seen";
    // The quiet span counts from the first tick without tools, not from the last one with them:
    // from 48, the tick at 76 is 28 s in and the one at 80 is 32 s in, past the limit of 30 s.
    tickAt(48, {"bash"});
    tickAt(76, {"bash"});
    EXPECT_TRUE(detector.isBuilding()) << "28 s without tools";
    EXPECT_EQ(replans.count(), 1);

    tickAt(80, {"bash"});  // 32 s without tools
    EXPECT_FALSE(detector.isBuilding());
    EXPECT_FALSE(detector.forceSpeaking());
    EXPECT_TRUE(detector.isCoolingDown());
    EXPECT_TRUE(SamplingDemand::buildBoosting()) << "the cool-down boosts too";
    EXPECT_EQ(replans.count(), 2);
    ASSERT_EQ(BuildLedger::shared().entries().size(), 1);
    const BuildLedgerEntry entry = BuildLedger::shared().entries().first();
    // The build starts at the first tick with tools, second 0, not at its confirmation at 16. It
    // ends at the tick that noticed the end, 80, not at 44 when tools last ran. Its tools are the
    // sorted union of all its ticks.
    EXPECT_DOUBLE_EQ(entry.start, t0.toSecsSinceEpoch());
    EXPECT_DOUBLE_EQ(entry.end, t0.toSecsSinceEpoch() + 80);
    EXPECT_DOUBLE_EQ(entry.peakTemp, 78);
    EXPECT_EQ(entry.tools, QStringList({"as", "cc1", "cc1plus", "ninja"}));

    // The cool-down lasts 180 s from the build's end at 80: second 259 is still inside, 260 is
    // out.
    tickAt(80 + 179, {"bash"});
    EXPECT_TRUE(detector.isCoolingDown());
    tickAt(80 + 180, {"bash"});
    EXPECT_FALSE(detector.isCoolingDown());
    EXPECT_FALSE(SamplingDemand::buildBoosting());
    EXPECT_EQ(replans.count(), 3);

    const QString log = logText();
    // The start line lists the tools seen by the confirmation, the end line those of the whole
    // build, so cc1 and ninja from second 44 appear in the latter.
    EXPECT_EQ(log.count("compile farm boost start tools=as,cc1plus"), 1);
    EXPECT_EQ(log.count("compile farm boost end peak=78.0°C tools=as,cc1,cc1plus,ninja"), 1);
    EXPECT_EQ(log.count("compile farm cool-down end"), 1);
}

TEST_F(Detector, ToolsDuringTheCoolDownStartANewBuildOnlyAfterTheirOwn15Seconds) {
    for (int second = 0; second <= 16; second += 4) tickAt(second, compiling);
    tickAt(20, {});
    // Quiet since 20, so this tick is exactly 30 s in and ends the build: the limit includes its
    // own value. The cool-down starts here and would run until 230.
    tickAt(50, {});
    ASSERT_TRUE(detector.isCoolingDown());
    // The new run counts from 60 and inherits nothing from the first build: 72 is 12 s in, 76 is
    // 16 s in. The cool-down's own end is far off at 230, so it is the new build that ends it at
    // 76.
    tickAt(60, compiling);
    tickAt(72, compiling);
    EXPECT_TRUE(detector.isCoolingDown()) << "12 s of tools leave the cool-down running";
    EXPECT_FALSE(detector.isBuilding());
    tickAt(76, compiling);
    EXPECT_TRUE(detector.isBuilding());
    EXPECT_FALSE(detector.isCoolingDown());
}

// The spans run on the monotonic clock: a wall clock that steps a day back or
// a year ahead mid-build neither delays the build, nor ends it early, nor
// keeps its cool-down; the ledger takes the build's measured length back from
// the wall clock's end.
TEST_F(Detector, AStepOfTheWallClockMovesNoSpan) {
    // Both elements are qint64 because a braced list in a range-for needs one common type.
    for (const qint64 step : {qint64(-86'400), qint64(365) * 86'400}) {
        SCOPED_TRACE(step);
        // The second round starts again at second 0, so the first round's build, cool-down and
        // ledger entry must go before it.
        reset();
        BuildLedger::shared().clear();
        wallStep = 0;
        for (int second = 0; second <= 12; second += 4) tickAt(second, compiling);
        // The step falls between the ticks at 12 and 16, while the run of tools is still
        // unconfirmed.
        wallStep = step;
        tickAt(16, compiling);
        EXPECT_TRUE(detector.isBuilding()) << "16 s of tools";
        tickAt(20, {"bash"});
        tickAt(48, {"bash"});
        EXPECT_TRUE(detector.isBuilding()) << "28 s without tools";
        tickAt(52, {"bash"});
        EXPECT_FALSE(detector.isBuilding()) << "32 s without tools";
        ASSERT_EQ(BuildLedger::shared().entries().size(), 1);
        const BuildLedgerEntry entry = BuildLedger::shared().entries().first();
        // For the step of a day back the end is t0 - 86348 and the start t0 - 86400. The wall
        // clock read t0 at the first tools, which would put the start after the end; hence the
        // start is the end less the 52 measured seconds.
        EXPECT_DOUBLE_EQ(entry.end, t0.toSecsSinceEpoch() + step + 52);
        EXPECT_DOUBLE_EQ(entry.start, entry.end - 52);
        tickAt(52 + 179, {"bash"});
        EXPECT_TRUE(detector.isCoolingDown());
        tickAt(52 + 180, {"bash"});
        EXPECT_FALSE(detector.isCoolingDown());
    }
}

TEST_F(Detector, TurningTheModeOffMidBuildForgetsTheBuild) {
    for (int second = 0; second <= 16; second += 4) tickAt(second, compiling);
    ASSERT_TRUE(detector.isBuilding());
    // Attached after the confirmation, so the one signal expected below belongs to switching the
    // mode off.
    QSignalSpy replans(&detector, &CompileFarmDetector::samplingReplanNeeded);
    const qsizetype endsLogged = logText().count("boost end");

    // Switching off takes two steps. The stored value stops the boost and the ticks at once, but
    // the building flag stays until applyPreference clears the state. The dropped build gets
    // neither a ledger entry nor an end line in the log.
    defaults().setBool(SettingsKeys::compileFarmMode, false);
    EXPECT_FALSE(detector.isBoosting()) << "a stored false ends the boost even with a flag still set";
    EXPECT_FALSE(SamplingDemand::buildBoosting());
    tickAt(20, compiling);
    EXPECT_TRUE(detector.isBuilding()) << "a tick does nothing while off";
    detector.applyPreference();
    EXPECT_FALSE(detector.isBuilding());
    EXPECT_FALSE(detector.forceSpeaking());
    EXPECT_FALSE(detector.isCoolingDown());
    EXPECT_TRUE(detector.matchedNames().isEmpty());
    EXPECT_FALSE(detector.isStarted());
    EXPECT_EQ(replans.count(), 1);
    EXPECT_TRUE(BuildLedger::shared().entries().isEmpty());
    EXPECT_EQ(logText().count("boost end"), endsLogged);

    // On again, much later: the old build's start is gone, so one tick confirms nothing.
    defaults().remove(SettingsKeys::compileFarmMode);
    // Removing the key is enough for ticks to count again. Had the old start at second 0 survived,
    // this tick would be 600 s into a run and confirm a build at once.
    tickAt(600, compiling);
    EXPECT_FALSE(detector.isBuilding());
    // Exactly 15 s after the first tick, which is enough.
    tickAt(615, compiling);
    EXPECT_TRUE(detector.isBuilding());
    tickAt(616, {});
    // 30 s after the first quiet tick at 616, so the build ends and its entry starts at 600.
    tickAt(646, {});
    ASSERT_EQ(BuildLedger::shared().entries().size(), 1);
    EXPECT_DOUBLE_EQ(BuildLedger::shared().entries().first().start, t0.toSecsSinceEpoch() + 600);
}

}  // namespace
}  // namespace vantle
