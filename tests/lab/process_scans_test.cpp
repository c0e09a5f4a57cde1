/*
 * Follows process names from a made-up process table to the scans that look for programs in it.
 * ProcessNameSnapshot walks the table off the main thread and keeps the list for a while;
 * MeetingCloak, PolitePeer and CompileFarmDetector pick names from such a list by their own rules.
 * The first two also keep what they found in shared objects, which obey a switch in the defaults
 * and tell the menu bar or the sampling. Where age matters the tests pass in time points instead
 * of waiting, and they turn the event loop until a walk is in.
 */
#include "process_table_fixture.h"

#include "foundation/visible_text.h"
#include "lab/compile_farm_detector.h"
#include "lab/lab_status_file.h"
#include "lab/meeting_cloak.h"
#include "lab/polite_peer.h"
#include "lab/process_name_snapshot.h"
#include "platform/notification_center.h"
#include "platform/serial_queue.h"
#include "sampling/process_monitor.h"
#include "sampling/sampling_demand.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/hostile_names.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vantle {
namespace {

using namespace std::chrono_literals;
using Clock = ProcessNameSnapshot::Clock;

// The names a walk started at `now` hands to the main thread.
std::optional<QStringList> walkedNames(ProcessNameSnapshot& snapshot, Clock::time_point now) {
    // This call is made to start the walk, and its answer, which can be the old list, is dropped.
    // A walk has to be due at this time, or the next check fails. The second call passes the same
    // time, so the new list counts as fresh.
    snapshot.names(now);
    EXPECT_TRUE(snapshot.isWalking());
    EXPECT_TRUE(test::spinUntil([&] { return !snapshot.isWalking(); }));
    return snapshot.names(now);
}

// Walks at once: its own queue has no wakeups to wait for.
constexpr std::chrono::milliseconds kAtOnce{0};

TEST(ProcessNameSnapshot, WalksOffTheMainThreadAndServesOneWalkPerScanPeriod) {
    test::ProcessTableFixture table;
    table.add(10, "cc1plus");
    // Cut by the kernel at 15 bytes; the command line names the whole program.
    table.add(11, "gnome-system-mo", QByteArray("/usr/bin/gnome-system-monitor\0--show\0", 37));
    // The length is given because zero bytes separate the arguments and would otherwise end the
    // literal: 8 for valgrind, 5 for ./app and two zeros make 15. This name fills the 15 bytes
    // too, but the command line names another program, so the name stays as the table has it.
    table.add(12, "memcheck-amd64-", QByteArray("valgrind\0./app\0", 15));
    ProcessNameSnapshot snapshot(table.root(), nullptr, kAtOnce);

    const Clock::time_point t0 = Clock::now();
    EXPECT_FALSE(snapshot.names(t0)) << "nothing before the first walk is in";
    ASSERT_TRUE(test::spinUntil([&] { return !snapshot.isWalking(); }));
    std::optional<QStringList> names = snapshot.names(t0 + 1s);
    ASSERT_TRUE(names);
    // Sorted because the order of a walk is not what is tested.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, QStringList({"cc1plus", "gnome-system-monitor", "memcheck-amd64-"}));

    table.remove(10);
    // Process 10 is gone from the table, but the list is still young and keeps its name. The fixed
    // offsets here rest on kMaxAge: 3 s must be younger than it, and 10 s must be at least one
    // more period after the second walk.
    EXPECT_EQ(snapshot.names(t0 + 3s)->size(), 3) << "the three scans share one walk";
    EXPECT_FALSE(snapshot.isWalking());
    EXPECT_EQ(walkedNames(snapshot, t0 + ProcessNameSnapshot::kMaxAge)->size(), 2)
        << "a scan period later it walks again";

    table.remove(11);
    table.remove(12);
    // The two names of the walk before are not handed out in place of the missing listing.
    EXPECT_FALSE(walkedNames(snapshot, t0 + 10s)) << "an empty table is no listing";
    EXPECT_FALSE(ProcessNameSnapshot::read(table.root() + "/missing"));
}

TEST(ProcessNameSnapshot, AScanGetsAWalkNoOlderThanAScanPeriod) {
    test::ProcessTableFixture table;
    table.add(10, "cc1plus");
    ProcessNameSnapshot snapshot(table.root(), nullptr, kAtOnce);
    const Clock::time_point t0 = Clock::now();
    QList<QStringList> seen;
    QObject scan;
    // A missing list is recorded as an empty one, so the size of seen counts calls whatever they
    // brought.
    const auto use = [&](const std::optional<QStringList>& names) { seen.append(names.value_or(QStringList())); };

    snapshot.withNames(&scan, use, t0);
    EXPECT_TRUE(seen.isEmpty()) << "it waits for the walk it started";
    ASSERT_TRUE(test::spinUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen.last(), QStringList{"cc1plus"});

    table.add(11, "ld");
    // The new process is not in this answer: the list is 1 s old and no walk is started for it.
    snapshot.withNames(&scan, use, t0 + 1s);
    EXPECT_EQ(seen.size(), 2) << "a young walk is handed out at once";
    EXPECT_EQ(seen.last(), QStringList{"cc1plus"});

    snapshot.withNames(&scan, use, t0 + ProcessNameSnapshot::kMaxAge);
    ASSERT_TRUE(test::spinUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen.last().size(), 2) << "an old one is walked again first";

    {
        // The receiver dies at the end of this block, while the walk it asked for is still to be
        // delivered; the event loop does not turn in between.
        QObject gone;
        snapshot.withNames(&gone, use, t0 + 10s);
    }
    ASSERT_TRUE(test::spinUntil([&] { return !snapshot.isWalking(); }));
    // Runs what is still queued for the main thread, so that a late call would show in the count.
    test::drainMainThread();
    EXPECT_EQ(seen.size(), 3) << "a scan that went away is not called";
}

TEST(ProcessNameSnapshot, WalksAtTheWakeupsOfAQueueItShares) {
    test::ProcessTableFixture table;
    table.add(10, "cc1plus");
    platform::SerialQueue sampling("kelvas.test.sampling");
    // Returns once the queue has run the empty task, so that work is over before the snapshot
    // joins.
    sampling.sync([] {});
    // Far past the test's deadline: only the other work's wakeups can bring the walk.
    ProcessNameSnapshot snapshot(table.root(), &sampling, 24h);

    EXPECT_FALSE(snapshot.names());
    EXPECT_TRUE(snapshot.isWalking());
    // The handler does nothing. That the timer wakes the queue is enough for the waiting walk to
    // run along.
    const auto timer = platform::TimerSource::start(sampling, 0.02, [] {});
    ASSERT_TRUE(test::spinUntil([&] { return !snapshot.isWalking(); }));
    EXPECT_EQ(snapshot.names(), QStringList{"cc1plus"});
}

TEST(ProcessNameSnapshot, SharesTheWalkOfTheRunningProcessMonitorAndWalksAloneWithoutIt) {
    test::ProcessTableFixture table;
    table.add(10, "cc1plus");
    table.add(11, "gnome-system-mo", QByteArray("/usr/bin/gnome-system-monitor\0--show\0", 37));
    // A queue that never wakes: a walk of the snapshot's own would never come.
    platform::SerialQueue idle("kelvas.test.idle");
    idle.sync([] {});
    ProcessMonitor processes(table.root());
    processes.start();
    // With a process monitor given, the snapshot has two sources: the monitor's walks while it
    // runs, and a walk on the idle queue, up to 24 hours away, when it does not. The first list
    // can therefore come from the monitor alone.
    ProcessNameSnapshot snapshot(table.root(), &idle, 24h, &processes);

    const Clock::time_point t0 = Clock::now();
    EXPECT_FALSE(snapshot.names(t0));
    ASSERT_TRUE(test::spinUntil([&] { return !snapshot.isWalking(); }));
    std::optional<QStringList> names = snapshot.names(t0);
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, QStringList({"cc1plus", "gnome-system-monitor"})) << "from the monitor's walk";

    processes.stop();
    table.add(12, "ld");
    // The list is now too old, and this call still answers with its two names while it starts the
    // next walk. The third name shows up after that walk.
    EXPECT_EQ(snapshot.names(t0 + ProcessNameSnapshot::kMaxAge)->size(), 2);
    EXPECT_TRUE(snapshot.isWalking());
    // Wakes the queue that has been idle so far, which lets the snapshot's own walk run before its
    // 24 hours are over.
    const auto wakeups = platform::TimerSource::start(idle, 0.02, [] {});
    ASSERT_TRUE(test::spinUntil([&] { return !snapshot.isWalking(); }));
    EXPECT_EQ(snapshot.names(t0 + ProcessNameSnapshot::kMaxAge)->size(), 3) << "its own walk, on its queue";
}

// More processes than the walk keeps names: a build started last is still seen.
TEST(ProcessNameSnapshot, AMachineOfMoreProcessesThanTheCapStillShowsItsNewest) {
    test::ProcessTableFixture table;
    for (int pid = 1; pid <= ProcessNameSnapshot::kMaxProcesses + 10; ++pid) table.add(pid, "bash");
    // This pid is the highest in the table, so a walk that began at the low pids and stopped at
    // the cap would miss it.
    table.add(ProcessNameSnapshot::kMaxProcesses + 100, "cc1");
    const std::optional<QStringList> names = ProcessNameSnapshot::read(table.root());
    ASSERT_TRUE(names);
    // Far more than two processes are kept, so a size of 2 also shows that a name shared by many
    // of them is listed once.
    EXPECT_EQ(names->size(), 2);
    EXPECT_TRUE(names->contains("cc1"));
}

TEST(ProcessNameSnapshot, ReadsAProcessOnlyWhenItsPidFirstShowsWithItsFolder) {
    test::ProcessTableFixture table;
    table.add(10, "cc1plus");
    table.add(11, "ld");
    // One walker is used throughout, since it remembers the processes of earlier walks.
    // processesRead is a running total over those walks.
    ProcessNameSnapshot::Walker walker(table.root());
    EXPECT_EQ(walker.walk()->size(), 2);
    EXPECT_EQ(walker.processesRead(), 2u);

    // The same process under the same folder is not read again.
    table.add(10, "renamed");
    // The name in the table has changed, yet the walk gives the remembered one: a process that
    // renames itself keeps its first name here.
    EXPECT_TRUE(walker.walk()->contains("cc1plus"));
    EXPECT_EQ(walker.processesRead(), 2u);

    // A new process under a reused pid has a folder of its own; the old one
    // is kept aside, so its inode cannot be handed on.
    ASSERT_TRUE(QDir(table.root()).rename("proc/10", "gone-10"));
    table.add(10, "clang");
    table.add(12, "make");
    const std::optional<QStringList> names = walker.walk();
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->contains("clang"));
    EXPECT_FALSE(names->contains("cc1plus"));
    EXPECT_TRUE(names->contains("make"));
    // Two from the first walk, then clang under the reused pid and make under a new one; ld was
    // not read again.
    EXPECT_EQ(walker.processesRead(), 4u);
}

TEST(ProcessNameSnapshot, TheScansFindTheirProgramsInAFixtureTable) {
    test::ProcessTableFixture table;
    table.add(1, "systemd");
    table.add(700, "ZoomWebviewHost", QByteArray("/opt/zoom/ZoomWebviewHost\0", 26));
    table.add(701, "gnome-system-mo", QByteArray("/usr/bin/gnome-system-monitor\0", 30));
    table.add(702, "cc1plus");
    const std::optional<QStringList> names = ProcessNameSnapshot::read(table.root());
    EXPECT_EQ(MeetingCloak::findMeeting(names), "ZoomWebviewHost");
    // No way to ask for the focused application is given here; a match in the list comes first, so
    // none is needed.
    EXPECT_EQ(PolitePeer::findPeer(names, {}), "gnome-system-monitor") << "found by its whole name";
    EXPECT_EQ(CompileFarmDetector::buildToolNames(names.value_or(QStringList())), QStringList{"cc1plus"});

    table.remove(700);
    table.remove(701);
    table.add(703, "memcheck-amd64-", QByteArray("valgrind\0./app\0", 15));
    EXPECT_FALSE(MeetingCloak::findMeeting(ProcessNameSnapshot::read(table.root())));
    // The cut name is enough for this match, which goes by the beginning of the name.
    EXPECT_EQ(PolitePeer::findPeer(ProcessNameSnapshot::read(table.root()), {}), "memcheck-amd64-");
}

// The rows show the limits of the rules. A folder in front is dropped, FaceTime has to be written
// in its exact case, and the Teams helper process does not count as a meeting. When two names
// match, the order of the list decides: zoom before Teams gives zoom, and the other way round
// Teams.
TEST(MeetingCloak, FindsTheFirstMeetingApplicationByItsRules) {
    const struct {
        QStringList names;
        const char* match;
    } cases[] = {
        {{"bash", "MSTeams"}, "MSTeams"},
        {{"Microsoft Teams Helper (Renderer)"}, nullptr},
        {{"/opt/zoom/ZoomHelper"}, "ZoomHelper"},
        {{"FaceTime"}, "FaceTime"},
        {{"facetime"}, nullptr},
        {{"teams-for-linux"}, "teams-for-linux"},
        {{"CiscoWebexStart"}, "CiscoWebexStart"},
        {{"Cisco Webex Meetings"}, "Cisco Webex Meetings"},
        {{"zoom", "Teams"}, "zoom"},
        {{"Teams", "zoom"}, "Teams"},
        {{"bash", "kworker/0:1"}, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> match = MeetingCloak::findMeeting(c.names);
        if (c.match) {
            // An empty result is compared as "(none)", so a miss fails with a readable text and
            // the remaining rows still run.
            EXPECT_EQ(match.value_or("(none)"), c.match) << c.names.join(",").toStdString();
        } else {
            EXPECT_FALSE(match) << c.names.join(",").toStdString();
        }
    }
    EXPECT_FALSE(MeetingCloak::findMeeting(std::nullopt)) << "an unreadable table finds none";
}

// Some rules match a part or a beginning in any case, as with INSTRUMENTS and My Activity Monitor
// Pro; others want the whole name, so Perf and htop-like find nothing. The focused application
// must pass rules as well: konsole does not. In the last row top is found in the list and wins
// over the focused btop.
TEST(PolitePeer, FindsTheFirstPeerByItsRulesThenTheFocusedApplication) {
    int frontmostAsked = 0;
    const auto frontmost = [&frontmostAsked](std::optional<QString> name) {
        return [&frontmostAsked, name]() -> std::optional<QString> {
            ++frontmostAsked;
            return name;
        };
    };
    const struct {
        QStringList names;
        std::optional<QString> focused;
        const char* peer;
    } cases[] = {
        {{"bash", "powermetrics"}, std::nullopt, "powermetrics"},
        {{"INSTRUMENTS"}, std::nullopt, "INSTRUMENTS"},
        {{"My Activity Monitor Pro"}, std::nullopt, "My Activity Monitor Pro"},
        {{"/usr/bin/perf"}, std::nullopt, "perf"},
        {{"gnome-system-monitor"}, std::nullopt, "gnome-system-monitor"},
        {{"memcheck-amd64-"}, std::nullopt, "memcheck-amd64-"},
        {{"callgrind-amd64"}, std::nullopt, "callgrind-amd64"},
        {{"drd"}, std::nullopt, nullptr},
        {{"Perf", "htop-like"}, std::nullopt, nullptr},
        {{"bash"}, QString("Activity Monitor"), "Activity Monitor"},
        {{"bash"}, QString("htop"), "htop"},
        {{"bash"}, QString("konsole"), nullptr},
        {{"top", "htop"}, QString("btop"), "top"},
    };
    for (const auto& c : cases) {
        const std::optional<QString> peer = PolitePeer::findPeer(c.names, frontmost(c.focused));
        if (c.peer) {
            EXPECT_EQ(peer.value_or("(none)"), c.peer) << c.names.join(",").toStdString();
        } else {
            EXPECT_FALSE(peer) << c.names.join(",").toStdString();
        }
    }
    // The rows above have raised the counter, so it starts again for this one check.
    frontmostAsked = 0;
    EXPECT_FALSE(PolitePeer::findPeer(std::nullopt, frontmost(QString("htop"))));
    EXPECT_EQ(frontmostAsked, 0) << "an unreadable table does not ask for the focused application";
}

// Matched by a prefix or a part, a process's name is otherwise whatever it
// was named: it leaves the scan in the form every name is shown in.
TEST(ProcessNameScans, AMatchedNameLeavesTheScanAsItShows) {
    // Each scan comes with a beginning that its rules accept, so a misleading name built on it is
    // still matched and gets as far as the result.
    const std::pair<QString, std::function<std::optional<QString>(const QStringList&)>> scans[] = {
        {"memcheck-", [](const QStringList& names) { return PolitePeer::findPeer(names, {}); }},
        {"zoom-", [](const QStringList& names) { return MeetingCloak::findMeeting(names); }},
    };
    for (const auto& [head, scan] : scans) {
        for (const QString& name : test::hostileNames(head)) {
            SCOPED_TRACE(name.toStdString());
            // With and without a folder in front the result must be the same, so the path is off
            // before the name is made fit to show.
            for (const QString& listed : {name, "/opt/tools/" + name}) {
                const std::optional<QString> found = scan({"bash", listed});
                ASSERT_TRUE(found);
                EXPECT_EQ(*found, VisibleText::name(name));
                // The comparison above follows VisibleText::name wherever it goes. These two
                // checks hold the result to fixed limits: nothing that turns or breaks a line, and
                // at most 120 characters.
                EXPECT_FALSE(test::turnsOrBreaks(*found));
                EXPECT_LE(found->size(), 120);
            }
        }
    }
}

class LabScans : public test::DefaultsSandbox {
protected:
    // Both scans are shared objects that outlive a test, so a match left in them would show in the
    // next one. An absent switch means off for the cloak but on for the peer, which is why one is
    // removed and the other stored as false. The base class comes last, because start still has to
    // find these switches.
    void TearDown() override {
        defaults().remove(SettingsKeys::meetingCloak);
        MeetingCloak::shared().start();  // off: clears
        defaults().setBool(SettingsKeys::politePeer, false);
        PolitePeer::shared().start();  // off: clears
        DefaultsSandbox::TearDown();
    }
    // Counts the posts that arrive while the action runs. The count is returned right after it, so
    // a post delivered later through the event loop would not be in it.
    int menuBarPostsDuring(const std::function<void()>& action) {
        int posts = 0;
        QObject context;
        platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &context,
                                                           [&posts](const auto&) { ++posts; });
        action();
        return posts;
    }
};

TEST_F(LabScans, TheCloakScansOnlyWhileSwitchedOnAndRerendersAfterEveryScan) {
    MeetingCloak& cloak = MeetingCloak::shared();
    const QStringList meeting{"bash", "zoom"};

    // With the switch off a scan neither keeps its match nor posts, even though the list names a
    // meeting.
    EXPECT_EQ(menuBarPostsDuring([&] { cloak.scanNames(meeting); }), 0);
    EXPECT_FALSE(cloak.isMeetingActive()) << "off when the switch is absent";
    EXPECT_EQ(menuBarPostsDuring([&] { cloak.start(); }), 0);
    EXPECT_FALSE(cloak.isStarted());

    defaults().setBool(SettingsKeys::meetingCloak, true);
    EXPECT_EQ(menuBarPostsDuring([&] { cloak.scanNames(meeting); }), 1);
    EXPECT_TRUE(cloak.shouldCloak());
    EXPECT_EQ(cloak.matchedApp(), "zoom");
    EXPECT_EQ(menuBarPostsDuring([&] { cloak.scanNames(QStringList{"bash"}); }), 1) << "also when nothing changed";
    EXPECT_FALSE(cloak.isMeetingActive());
    EXPECT_EQ(cloak.matchedApp(), "");

    // Leaves a match in place, so that switching off has something to clear.
    cloak.scanNames(meeting);
    defaults().setBool(SettingsKeys::meetingCloak, false);
    EXPECT_FALSE(cloak.shouldCloak()) << "the switch decides at once, whatever the last scan found";
    // Until this call the last match is still kept, though shouldCloak already says no. Applying
    // the switch drops it, stops the scan and posts once.
    EXPECT_EQ(menuBarPostsDuring([&] { cloak.applyPreference(); }), 1);
    EXPECT_FALSE(cloak.isMeetingActive());
    EXPECT_FALSE(cloak.isStarted());

    defaults().setBool(SettingsKeys::meetingCloak, true);
    cloak.start();
    EXPECT_TRUE(cloak.isStarted()) << "the scan runs from the start on";
}

TEST_F(LabScans, APeerReplansOnceWhenItComesAndOnceWhenItGoes) {
    PolitePeer& peer = PolitePeer::shared();
    QSignalSpy replans(&peer, &PolitePeer::samplingReplanNeeded);
    const auto nothingFocused = [] { return std::optional<QString>(); };
    ASSERT_TRUE(PolitePeer::isEnabled()) << "on when the switch is absent";

    peer.scanNames(QStringList{"bash", "powermetrics"}, nothingFocused);
    EXPECT_TRUE(peer.isPeerActive());
    EXPECT_EQ(peer.peerName(), "powermetrics");
    EXPECT_TRUE(SamplingDemand::peerRunning());
    peer.scanNames(QStringList{"powermetrics"}, nothingFocused);
    // Unlike the cloak, which posts after each scan, the peer announces changes alone: re-planning
    // the sampling is tied to a peer coming or going.
    EXPECT_EQ(replans.count(), 1) << "the same peer twice re-plans once";

    peer.scanNames(QStringList{"bash"}, nothingFocused);
    EXPECT_FALSE(peer.isPeerActive());
    EXPECT_EQ(peer.peerName(), "");
    EXPECT_FALSE(SamplingDemand::peerRunning());
    EXPECT_EQ(replans.count(), 2);

    // An unreadable table counts as no peer. None was active before, so there is no change to
    // announce.
    peer.scanNames(std::nullopt, nothingFocused);
    EXPECT_EQ(replans.count(), 2) << "no table, no peer: nothing changed";

    // The switch goes off while a peer runs: the next application clears it and re-plans.
    peer.scanNames(QStringList{"htop"}, nothingFocused);
    // The scan above brought a new peer and its own signal. Clearing the spy leaves just what the
    // switch causes.
    replans.clear();
    defaults().setBool(SettingsKeys::politePeer, false);
    // The flag depends on the switch as well as on the last scan, so it falls before
    // applyPreference has run. That call then clears the peer itself and asks for the one re-plan.
    EXPECT_FALSE(SamplingDemand::peerRunning()) << "the flag follows the switch at once";
    peer.applyPreference();
    EXPECT_FALSE(peer.isPeerActive());
    EXPECT_FALSE(peer.isStarted());
    EXPECT_EQ(replans.count(), 1);
}

// Any program reads the status file; a name there must not forge a line or turn one.
TEST_F(LabScans, APeerNamedToMisleadIsWrittenToTheStatusFileOnOneLineAtANamesLength) {
    PolitePeer& peer = PolitePeer::shared();
    // The names go into one shared peer in turn, each scan replacing the match of the one before,
    // with no reset between them.
    for (const QString& name : test::hostileNames("memcheck-")) {
        SCOPED_TRACE(name.toStdString());
        peer.scanNames(QStringList{"bash", name}, [] { return std::optional<QString>(); });
        ASSERT_TRUE(peer.isPeerActive());
        LabStatusFile::Inputs in;
        in.peerName = peer.peerName();  // as the writer gathers it
        // Reads the name back from the finished document, so the whole way is covered, from the
        // process list through the peer to the written field.
        const QString written = LabStatusFile::document(in).value("peer_name").toString();
        EXPECT_TRUE(written.startsWith("memcheck-"));
        EXPECT_FALSE(test::turnsOrBreaks(written));
        EXPECT_LE(written.size(), 120);
    }
}

}  // namespace
}  // namespace vantle
