#include "foundation/visible_text.h"
#include "platform/process_table_reader.h"
#include "sampling/monitor_activity.h"
#include "sampling/process_monitor.h"

#include "support/event_loop.h"
#include "support/fixture_tree.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace vantle {
namespace {

using namespace std::chrono_literals;
using Clock = ProcessMonitor::Clock;

const long kTicks = platform::ProcessTableReader::ticksPerSecond();
const double kPageMB = static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);

// A /proc with the processes a test sets, each rewritten between passes.
class ProcessPass : public ::testing::Test {
protected:
    void setProcess(int pid, const QByteArray& name, double cpuSeconds, double residentMB,
                    unsigned long long startTime = 100) {
        const auto ticks = static_cast<unsigned long long>(cpuSeconds * static_cast<double>(kTicks) + 0.5);
        const auto pages = static_cast<unsigned long long>(residentMB / kPageMB + 0.5);
        tree.write(QString("proc/%1/stat").arg(pid),
                   QByteArray::number(pid) + " (" + name + ") S 1 1 1 0 -1 0 0 0 0 0 " + QByteArray::number(ticks) +
                       " 0 0 0 20 0 1 0 " + QByteArray::number(startTime) + " 0 " + QByteArray::number(pages) + " 0\n");
    }
    static const ProcessSnapshot* find(const std::vector<ProcessSnapshot>& list, int pid) {
        for (const ProcessSnapshot& p : list) {
            if (p.pid == pid) return &p;
        }
        return nullptr;
    }
    // One whole walk of the table at `at`, over as many passes as it takes.
    struct Walk {
        std::vector<ProcessSnapshot> kept;  // in listing order
        ProcessRanking lists{ProcessMonitor::topN};
    };
    Walk walk(ProcessMonitor& monitor, Clock::duration at) {
        Walk out;
        monitor.queue().sync([&] {
            do {
                out.lists = monitor.collect(t0 + at, [&](const ProcessSnapshot& p) { out.kept.push_back(p); });
            } while (monitor.isWalkUnderway());
        });
        return out;
    }
    std::vector<ProcessSnapshot> collect(ProcessMonitor& monitor, Clock::duration at) { return walk(monitor, at).kept; }
    static std::vector<int> pids(const QList<ProcessSnapshot>& list) {
        std::vector<int> out;
        for (const ProcessSnapshot& p : list) out.push_back(p.pid);
        return out;
    }

    test::FixtureTree tree;
    const Clock::time_point t0 = Clock::now();
};

TEST_F(ProcessPass, SharesAreOneCoreTimesTheTimeUsedOverTheInterval) {
    struct Case {
        const char* what;
        double cpuSecondsUsed;
        double expected;
    };
    const Case cases[] = {
        {"half a core", 0.6, 50},
        {"four busy threads", 4.8, 400},
        {"capped", 13.2, 999},
        {"idle", 0, 0},
    };
    ProcessMonitor monitor(tree.root());
    int pid = 100;
    for (const Case& c : cases) setProcess(++pid, c.what, 10, 8);
    collect(monitor, 0s);
    pid = 100;
    for (const Case& c : cases) setProcess(++pid, c.what, 10 + c.cpuSecondsUsed, 8);
    const auto kept = collect(monitor, 1200ms);
    pid = 100;
    for (const Case& c : cases) {
        const ProcessSnapshot* process = find(kept, ++pid);
        ASSERT_NE(process, nullptr) << c.what;
        EXPECT_NEAR(process->cpuPercent, c.expected, 1e-9) << c.what;
        EXPECT_EQ(process->name, c.what);
        EXPECT_NEAR(process->memoryMB, 8, kPageMB);
    }
}

TEST_F(ProcessPass, LeavesOutProcessesThatUseAlmostNothing) {
    ProcessMonitor monitor(tree.root());
    setProcess(10, "small-busy", 1, 0.4);
    setProcess(11, "small-idle", 1, 0.4);
    setProcess(12, "half-megabyte", 1, 0.5);
    collect(monitor, 0s);
    // One clock tick over 16 s is 0.0625 % at 100 Hz; over 25 s, 0.04 %.
    const double tick = 1.0 / static_cast<double>(kTicks);
    setProcess(10, "small-busy", 1 + tick, 0.4);
    const auto kept = collect(monitor, std::chrono::duration_cast<Clock::duration>(16s * (100.0 / kTicks)));
    EXPECT_NE(find(kept, 10), nullptr) << "0.4 MB, above 0.05 %";
    EXPECT_EQ(find(kept, 11), nullptr) << "0.4 MB, idle";
    EXPECT_NE(find(kept, 12), nullptr) << "0.5 MB is enough";

    setProcess(10, "small-busy", 1 + 2 * tick, 0.4);
    const auto later = collect(monitor, std::chrono::duration_cast<Clock::duration>(16s * (100.0 / kTicks)) +
                                            std::chrono::duration_cast<Clock::duration>(25s * (100.0 / kTicks)));
    EXPECT_EQ(find(later, 10), nullptr) << "0.4 MB at 0.04 %";
}

TEST_F(ProcessPass, NoShareWithoutAFairBaseline) {
    ProcessMonitor monitor(tree.root());
    setProcess(20, "worker", 1, 10);
    auto kept = collect(monitor, 0s);
    EXPECT_EQ(find(kept, 20)->cpuPercent, 0) << "first pass";

    // Two passes 0.05 s apart: no shares, but the baseline moves on.
    setProcess(20, "worker", 1.5, 10);
    kept = collect(monitor, 50ms);
    EXPECT_EQ(find(kept, 20)->cpuPercent, 0);
    setProcess(20, "worker", 2.0, 10);
    kept = collect(monitor, 1050ms);
    EXPECT_NEAR(find(kept, 20)->cpuPercent, 50, 1e-9) << "measured from the second pass";

    // The pid is taken by a new process that already used more time: not this one's share.
    setProcess(20, "newcomer", 5.0, 10, 900);
    kept = collect(monitor, 2050ms);
    EXPECT_EQ(find(kept, 20)->cpuPercent, 0);
    EXPECT_EQ(find(kept, 20)->name, "newcomer");
    // A total that went down gives 0 as well.
    setProcess(20, "newcomer", 4.0, 10, 900);
    kept = collect(monitor, 3050ms);
    EXPECT_EQ(find(kept, 20)->cpuPercent, 0);

    // A process missing from one pass is forgotten: no share from a stale count when it shows again.
    tree.remove("proc/20");
    setProcess(21, "other", 1, 10);
    collect(monitor, 4050ms);
    setProcess(20, "newcomer", 4.5, 10, 900);
    kept = collect(monitor, 5050ms);
    EXPECT_EQ(find(kept, 20)->cpuPercent, 0);
}

TEST_F(ProcessPass, PublishesTheTopFiveOfEachListStably) {
    // Memory ties and CPU ties keep the listing order.
    const struct {
        int pid;
        double cpuUsed;
        double mb;
    } table[] = {{31, 0.12, 50}, {32, 1.2, 10}, {33, 0.12, 80}, {34, 0, 50}, {35, 2.4, 5}, {36, 0.6, 1}, {37, 0, 200}};
    ProcessMonitor monitor(tree.root());
    for (const auto& p : table) setProcess(p.pid, "p" + QByteArray::number(p.pid), 1, p.mb);
    collect(monitor, 0s);
    for (const auto& p : table) setProcess(p.pid, "p" + QByteArray::number(p.pid), 1 + p.cpuUsed, p.mb);
    const Walk second = walk(monitor, 1200ms);
    const std::vector<ProcessSnapshot>& kept = second.kept;

    // The listing order decides ties; take it from the pass itself.
    std::vector<int> listing;
    for (const ProcessSnapshot& p : kept) listing.push_back(p.pid);
    const auto before = [&](int a, int b) {
        return std::find(listing.begin(), listing.end(), a) < std::find(listing.begin(), listing.end(), b);
    };
    const std::vector<int> byCPU = pids(second.lists.byCPU());
    ASSERT_EQ(byCPU.size(), 5u);
    EXPECT_EQ(std::vector<int>(byCPU.begin(), byCPU.begin() + 3), std::vector<int>({35, 32, 36}));
    EXPECT_EQ(byCPU[3], before(31, 33) ? 31 : 33);
    EXPECT_EQ(byCPU[4], before(31, 33) ? 33 : 31);

    const std::vector<int> byMemory = pids(second.lists.byMemory());
    ASSERT_EQ(byMemory.size(), 5u);
    EXPECT_EQ(byMemory[0], 37);
    EXPECT_EQ(byMemory[1], 33);
    EXPECT_EQ(byMemory[2], before(31, 34) ? 31 : 34);
    EXPECT_EQ(byMemory[3], before(31, 34) ? 34 : 31);
    EXPECT_EQ(byMemory[4], 32);

    ProcessRanking few(ProcessMonitor::topN);
    EXPECT_TRUE(few.byCPU().isEmpty());
    few.offer(kept[0]);
    few.offer(kept[1]);
    EXPECT_EQ(few.byCPU().size(), 2);
    EXPECT_EQ(few.byMemory().size(), 2);
}

// Past 4,096 processes the table used to be cut in listing order: the busy
// one is listed last here, behind 4,200 idle ones.
TEST_F(ProcessPass, TheBusiestIsFirstWhereverTheListingPutsIt) {
    constexpr int kProcesses = 4201;
    for (int pid = 1; pid <= kProcesses; ++pid) setProcess(pid, "idle", 1, 2);
    int busy = 0;
    {
        QDir proc(tree.root() + "/proc");
        const QStringList listed = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        ASSERT_EQ(listed.size(), kProcesses);
        busy = listed.last().toInt();
    }
    ProcessMonitor monitor(tree.root());
    walk(monitor, 0s);
    setProcess(busy, "busy", 1 + 1.2, 2);
    const Walk second = walk(monitor, 1200ms);
    EXPECT_EQ(second.kept.size(), static_cast<size_t>(kProcesses)) << "every process is read";
    ASSERT_EQ(second.lists.byCPU().size(), ProcessMonitor::topN);
    EXPECT_EQ(second.lists.byCPU()[0].pid, busy);
    EXPECT_NEAR(second.lists.byCPU()[0].cpuPercent, 100, 1e-9);
    EXPECT_EQ(second.lists.byCPU()[1].cpuPercent, 0);
}

// With no budget a pass reads one process; the walk goes on at the next pass,
// and the lists cover the part not yet read with the last whole walk's.
TEST_F(ProcessPass, APassStopsAtItsBudgetAndTheNextGoesOn) {
    const struct {
        int pid;
        double mb;
    } table[] = {{51, 30}, {52, 20}, {53, 10}};
    for (const auto& p : table) setProcess(p.pid, "p" + QByteArray::number(p.pid), 1, p.mb);
    ProcessMonitor monitor(tree.root(), Clock::duration::zero());
    const auto pass = [&](Clock::duration at, std::vector<int>& read) {
        ProcessRanking lists{ProcessMonitor::topN};
        monitor.queue().sync(
            [&] { lists = monitor.collect(t0 + at, [&](const ProcessSnapshot& p) { read.push_back(p.pid); }); });
        return lists;
    };

    std::vector<int> read;
    pass(0s, read);
    EXPECT_EQ(read.size(), 1u);
    bool underway = false;
    monitor.queue().sync([&] { underway = monitor.isWalkUnderway(); });
    EXPECT_TRUE(underway);
    for (int i = 0; i < 3; ++i) pass(0s, read);  // the last finds the end
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, std::vector<int>({51, 52, 53})) << "each read once";

    // The second walk: 53 turns busy, 52 has gone.
    setProcess(53, "p53", 1 + 0.6, 10);
    tree.remove("proc/52");
    read.clear();
    ProcessRanking lists = pass(1200ms, read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(pids(lists.byMemory()), std::vector<int>({51, 52, 53})) << "the rest from the last walk";
    while (std::find(read.begin(), read.end(), 53) == read.end()) lists = pass(1200ms, read);
    EXPECT_EQ(lists.byCPU()[0].pid, 53);
    EXPECT_NEAR(lists.byCPU()[0].cpuPercent, 50, 1e-9);
    do {
        lists = pass(1200ms, read);
        monitor.queue().sync([&] { underway = monitor.isWalkUnderway(); });
    } while (underway);
    EXPECT_EQ(pids(lists.byMemory()), std::vector<int>({51, 53})) << "a whole walk forgets the gone";
    lists = pass(2400ms, read);
    EXPECT_EQ(pids(lists.byMemory()), std::vector<int>({51, 53})) << "and does not carry it on";
}

TEST_F(ProcessPass, StartPublishesAtOnceWithoutSharesThenStopEmptiesTheLists) {
    test::FixtureTree fixture("linux/minimal-vm");
    ProcessMonitor monitor(fixture.root());
    monitor.start();
    EXPECT_TRUE(monitor.isSampling());
    EXPECT_DOUBLE_EQ(monitor.timerInterval(), 3.0) << "hidden";
    ASSERT_TRUE(test::spinUntil([&] { return monitor.topByMemory().size() == 5; }, 10000));
    EXPECT_FALSE(monitor.isSampling());
    for (const ProcessSnapshot& p : monitor.topByCPU()) EXPECT_EQ(p.cpuPercent, 0) << "no baseline yet";
    const QString replacement(QChar::ReplacementCharacter);
    const QList<ProcessSnapshot> byMemory = monitor.topByMemory();
    EXPECT_EQ(byMemory[0].name, "chromium-browse");
    EXPECT_EQ(byMemory[1].name, "Web Content) x");
    EXPECT_EQ(byMemory[2].name, "gnome-shell-calendar-server");
    EXPECT_EQ(byMemory[3].name, "systemd");
    EXPECT_EQ(byMemory[4].name, "bad" + replacement + replacement + "name");
    EXPECT_NEAR(byMemory[3].memoryMB, 3200 * kPageMB, 1e-9);

    MonitorActivity::setIsUIVisible(true);
    monitor.start();
    EXPECT_DOUBLE_EQ(monitor.timerInterval(), 1.2);
    MonitorActivity::setIsUIVisible(false);
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    ASSERT_TRUE(test::spinUntil([&] { return monitor.topByCPU().isEmpty() && !monitor.isSampling(); }, 10000));
    EXPECT_TRUE(monitor.topByMemory().isEmpty());
}

// Any user names their processes: what the lists publish is one line each,
// with nothing that turns or hides text, at a bounded length.
TEST_F(ProcessPass, PublishedNamesAreShownOnOneLineWithNothingTurned) {
    setProcess(41, "AAAA\necho PWNED\n", 1, 30);
    setProcess(42,
               "\xe2\x80\xae"
               "exe.dab",
               1, 20);
    setProcess(43, "\x1b[31mred", 1, 10);
    ProcessMonitor monitor(tree.root());
    monitor.queue().sync([&] { monitor.sampleAt(t0); });
    ASSERT_TRUE(test::drainMainThread());
    const QList<ProcessSnapshot> byMemory = monitor.topByMemory();
    ASSERT_EQ(byMemory.size(), 3);
    EXPECT_EQ(byMemory[0].name, "AAAA\\necho PWNED\\n");
    EXPECT_EQ(byMemory[1].name, "\\u{202E}exe.dab");
    EXPECT_EQ(byMemory[2].name, "\\u{001B}[31mred");
    for (const ProcessSnapshot& p : monitor.topByCPU()) EXPECT_EQ(p.name, VisibleText::name(p.name));
}

// What lands after a restart but was made before it is old: the empty lists
// of the stop that begins it, and a pass that was already under way.
TEST_F(ProcessPass, ListsMadeBeforeARestartAreNotCurrent) {
    setProcess(7, "worker", 1, 20);
    std::atomic<bool> go{false};
    std::atomic<bool> release{false};
    ProcessMonitor monitor(tree.root());
    // Whatever fails below, the held queue is let go before the monitor joins it.
    struct LetGo {
        std::atomic<bool>& go;
        std::atomic<bool>& release;
        ~LetGo() { go = release = true; }
    } letGo{go, release};
    monitor.start();
    ASSERT_TRUE(test::spinUntil([&] { return monitor.areListsCurrent(); }));

    // The queue is held, so the restart's own pass waits behind the old one.
    const Clock::time_point before = Clock::now();
    monitor.queue().async([&] {
        while (!go) std::this_thread::yield();
        monitor.sampleAt(before);
        while (!release) std::this_thread::yield();
    });
    QSignalSpy published(&monitor, &ProcessMonitor::passed);
    monitor.start();
    ASSERT_TRUE(test::spinUntil([&] { return published.count() == 1; })) << "the stop's lists";
    EXPECT_TRUE(monitor.topByMemory().isEmpty());
    EXPECT_FALSE(monitor.areListsCurrent());
    go = true;
    ASSERT_TRUE(test::spinUntil([&] { return published.count() == 2; })) << "the old pass's lists";
    EXPECT_FALSE(monitor.topByMemory().isEmpty());
    EXPECT_FALSE(monitor.areListsCurrent());
    release = true;
    EXPECT_TRUE(test::spinUntil([&] { return monitor.areListsCurrent(); }));
    monitor.stop();
}

// Whoever shows the lists hears of them when either moved, never for lists
// equal to the last, and reads both new ones when told; followers that
// integrate over time hear of every landing.
TEST_F(ProcessPass, TellsOnlyWhenAListMovedAndOnceTheSnapshotHoldsBoth) {
    // Five that work 10 % of a core per pid, and the largest, idle: it is in one list only.
    const auto setLoad = [&](int seconds, double largestMB) {
        for (int pid = 1; pid <= 5; ++pid) setProcess(pid, "busy", 0.1 * pid * seconds, 10.0 * pid);
        setProcess(6, "large", 0, largestMB);
    };
    ProcessMonitor monitor(tree.root(), std::chrono::hours(1));
    std::vector<TopProcessesSnapshot> told;
    QObject::connect(&monitor, &ProcessMonitor::snapshotChanged, [&] { told.push_back(monitor.snapshot()); });
    QSignalSpy landed(&monitor, &ProcessMonitor::passed);
    const auto pass = [&](Clock::duration at) {
        monitor.queue().sync([&] { monitor.sampleAt(t0 + at); });
        ASSERT_TRUE(test::drainMainThread());
    };
    setLoad(0, 100);
    pass(0s);
    setLoad(1, 100);
    pass(1s);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(pids(told[1].byCPU), std::vector<int>({5, 4, 3, 2, 1}));
    EXPECT_NEAR(told[1].byCPU[0].cpuPercent, 50, 1e-9);
    setLoad(2, 100);
    pass(2s);
    EXPECT_EQ(told.size(), 2u) << "the same lists again";
    setLoad(3, 200);
    pass(3s);
    ASSERT_EQ(told.size(), 3u) << "only the memory list moved";
    EXPECT_EQ(told[2].byCPU, told[1].byCPU);
    EXPECT_NEAR(told[2].byMemory[0].memoryMB, 200, kPageMB);
    EXPECT_EQ(landed.count(), 4);
}

TEST_F(ProcessPass, AnEmptyTablePublishesEmptyLists) {
    ProcessMonitor monitor(tree.root());
    monitor.start();
    monitor.queue().sync([] {});           // the start's pass has run
    ASSERT_TRUE(test::drainMainThread());  // and what it publishes has landed
    EXPECT_TRUE(monitor.topByCPU().isEmpty());
    EXPECT_TRUE(monitor.topByMemory().isEmpty());
    EXPECT_FALSE(monitor.isSampling());
    monitor.stop();
}

// This process's CPU time in seconds, measured independently of /proc.
double ownCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(ProcessMonitorLive, ThisTestProcessAppearsWithASaneShareAndSize) {
    ProcessMonitor monitor;
    std::vector<ProcessSnapshot> kept;
    // Whole walks, however large the machine's table.
    const auto walkAll = [&] {
        kept.clear();
        monitor.queue().sync([&] {
            const Clock::time_point now = Clock::now();
            do {
                monitor.collect(now, [&](const ProcessSnapshot& p) { kept.push_back(p); });
            } while (monitor.isWalkUnderway());
        });
    };
    walkAll();
    const double cpuBefore = ownCpuSeconds();
    const auto wallBefore = Clock::now();
    // One thread busy until it has used 0.4 s of CPU, however loaded the machine is.
    std::thread busy([] {
        timespec start{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        volatile unsigned long long spin = 0;
        for (timespec now = start; (now.tv_sec - start.tv_sec) * 1e9 + (now.tv_nsec - start.tv_nsec) < 4e8;
             clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now)) {
            spin = spin + 1;
        }
    });
    busy.join();
    walkAll();
    const double expected = (ownCpuSeconds() - cpuBefore) /
                            std::chrono::duration<double>(Clock::now() - wallBefore).count() * 100;

    const auto self = std::find_if(kept.begin(), kept.end(),
                                   [](const ProcessSnapshot& p) { return p.pid == ::getpid(); });
    ASSERT_NE(self, kept.end());
    EXPECT_EQ(self->name, "test_sampling");
    EXPECT_GT(self->cpuPercent, 0) << "a busy thread";
    // The same share the kernel reports to getrusage, within the 10 ms tick granularity.
    EXPECT_NEAR(self->cpuPercent, expected, 15) << "expected about " << expected;
    EXPECT_GT(self->memoryMB, 1);
    EXPECT_LT(self->memoryMB, 4096);
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const ProcessSnapshot& p) { return p.pid == 1; }), 1);
}

}  // namespace
}  // namespace vantle
