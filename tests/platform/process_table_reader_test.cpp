/*
 * Checks the reader of a /proc tree from two sides: fixture trees give exact expected values, and
 * the running machine's own table shows how a reader behaves from one walk to the next. A walk is
 * begin() and then next() until it returns false, with the same ProcessStat refilled on each turn.
 * The parsing of a stat line and the choice of a display name are tested directly on text, with no
 * files involved. The tests of kept files start /bin/sleep children, look at this process's own
 * descriptors or at the reader's counts, and kill and reap the children at the end.
 */
#include "platform/process_table_reader.h"

#include "support/build_paths.h"
#include "support/fixture_tree.h"
#include "support/own_process.h"

#include <QString>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <map>
#include <spawn.h>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the children
// get this process's environment.
extern char** environ;

namespace vantle::platform {
namespace {

// Runs one complete walk. Names come back through `names` as strings of their own, and the stored
// entries have theirs blanked, so look a name up there and not in the returned table.
std::map<int, ProcessStat> walk(ProcessTableReader& reader, std::map<int, std::string>& names) {
    std::map<int, ProcessStat> table;
    ProcessStat process;
    EXPECT_TRUE(reader.begin());
    while (reader.next(process)) {
        names[process.pid] = std::string(process.name);
        process.name = {};
        table[process.pid] = process;
    }
    return table;
}

TEST(ProcessTableReader, ReadsEveryReadableProcessOfTheFixture) {
    ProcessTableReader reader(test::linuxFixturesDir() + "/minimal-vm");
    std::map<int, std::string> names;
    const auto table = walk(reader, names);
    // 3000 exited before its files were read, 3001's stat is cut short; "self", "net" are no processes.
    const std::map<int, std::string> expected = {
        {1, "systemd"},
        {2, "kthreadd"},
        {812, "(sd-pam)"},
        {1234, "Web Content) x"},
        {2001, "gnome-shell-calendar-server"},
        {2002, "chromium-browse"},
        {2003, "two\nlines"},
        {2004, "bad\xff\xfename"},
        {2005, "tiny"},
        {4021, "kworker/u16:3-e"},
    };
    EXPECT_EQ(names, expected);
    // The fixture's stat counts resident memory in pages, so the expected bytes depend on the
    // machine that runs the test: 3200 pages of 4096 bytes are 13,107,200.
    const long page = ::sysconf(_SC_PAGESIZE);
    EXPECT_EQ(table.at(1).cpuTicks, 200u);
    EXPECT_EQ(table.at(1).startTime, 5u);
    EXPECT_EQ(table.at(1).residentBytes, 3200u * static_cast<unsigned long>(page));
    EXPECT_EQ(table.at(1234).cpuTicks, 5700u) << "after a name holding \") \"";
    EXPECT_EQ(table.at(1234).startTime, 4000u);
    EXPECT_EQ(table.at(4021).cpuTicks, 50u) << "past a negative priority and nice value";
    // walk() already consumed the false that ended the loop; asking once more must give false
    // again and not start over.
    ProcessStat after;
    EXPECT_FALSE(reader.next(after)) << "the walk has ended";
}

TEST(ProcessTableReader, ParsesStatLinesWhateverTheName) {
    struct Case {
        std::string line;
        bool ok;
        std::string name;
        unsigned long long cpuTicks;
    };
    // Everything after the name, starting with the state, which is field 3. User and system time
    // (fields 14 and 15) are 7 and 3, hence 10 ticks; the start time (field 22) is 99 and the
    // resident pages (field 24) are 5. Moving any value here breaks the checks in the loop.
    const std::string tail = " S 1 1 1 0 -1 0 0 0 0 0 7 3 0 0 20 0 1 0 99 0 5 0\n";
    // A name may itself hold parentheses, spaces and newlines, so it runs from the first "(" to
    // the last ")". In "42 (a) S 1 (b)" that gives "a) S 1 (b"; stopping at the first ")" would
    // take the wrong fields for the times. An empty name, a line cut before the needed fields and
    // a pid that is no number are refused.
    const Case cases[] = {
        {"42 (plain)" + tail, true, "plain", 10},
        {"42 (with space)" + tail, true, "with space", 10},
        {"42 (a) S 1 (b)" + tail, true, "a) S 1 (b", 10},
        {"42 ((())" + tail, true, "(()", 10},
        {"42 (new\nline)" + tail, true, "new\nline", 10},
        {"42 ()" + tail, false, "", 0},
        {"42 (cut) S 1 1 1 0", false, "", 0},
        {"42 no name" + tail, false, "", 0},
        {"x (name)" + tail, false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        ProcessStat process;
        ASSERT_EQ(ProcessTableReader::parseStat(c.line, process), c.ok) << c.line;
        // What a refused line leaves in `process` is not part of the contract, so nothing more is
        // checked.
        if (!c.ok) continue;
        EXPECT_EQ(process.pid, 42);
        EXPECT_EQ(process.name, c.name);
        EXPECT_EQ(process.cpuTicks, c.cpuTicks);
        EXPECT_EQ(process.startTime, 99u);
        EXPECT_EQ(process.residentPages, 5u);
    }
}

TEST(ProcessTableReader, TakesTheFullNameOnlyWhenTheKernelCutIt) {
    using namespace std::string_view_literals;
    // The kernel keeps at most 15 bytes of a name in comm, so only a comm of exactly that length
    // can have been cut. The longer name is taken from the first argument, without its
    // directories, and only if it begins with comm.
    struct Case {
        std::string_view comm;
        std::string_view cmdline;
        std::string_view expected;
    };
    // Long enough to pass the 255 bytes at which a display name ends. Both strings are named
    // variables because the cases hold only views into them.
    const std::string longName(300, 'x');
    const std::string longCmdline = "/opt/" + longName + '\0';
    const Case cases[] = {
        {"gnome-shell-cal", "/usr/libexec/gnome-shell-calendar-server\0"sv, "gnome-shell-calendar-server"},
        {"gnome-shell-cal", "gnome-shell-calendar-server\0--flag\0"sv, "gnome-shell-calendar-server"},
        {"chromium-browse", "/usr/lib/chromium/chromium\0"sv, "chromium-browse"},  // renamed itself
        {"kworker/u16:3-e", "", "kworker/u16:3-e"},                                // kernel thread
        {"short", "/usr/bin/shortened-name\0"sv, "short"},                         // not cut
        {"xxxxxxxxxxxxxxx", longCmdline, std::string_view(longName).substr(0, 255)},
        {"postgres: walwr", "postgres: walwriter\0"sv, "postgres: walwriter"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProcessTableReader::displayName(c.comm, c.cmdline), c.expected) << c.comm;
    }
}

// A caller that ignores the failed begin() still gets an empty walk, as next() returns false at
// once.
TEST(ProcessTableReader, AMissingTableIsAFailedWalk) {
    ProcessTableReader reader(test::linuxFixturesDir() + "/no-such-machine");
    EXPECT_FALSE(reader.begin());
    ProcessStat process;
    EXPECT_FALSE(reader.next(process));
}

TEST(ProcessTableReader, FindsItselfInThisMachinesTable) {
    ProcessTableReader reader;
    ASSERT_TRUE(reader.begin());
    ProcessStat process;
    int count = 0;
    bool self = false;
    while (reader.next(process)) {
        ++count;
        if (process.pid != ::getpid()) continue;
        self = true;
        // The name of this test's executable. At 13 bytes it fits in comm whole; renaming the
        // program means changing it here too.
        EXPECT_EQ(process.name, "test_platform");
        EXPECT_GT(process.residentBytes, 1u << 20);
    }
    EXPECT_TRUE(self);
    EXPECT_GT(count, 1);
}

// This process's descriptors open on /proc/PID/stat.
QList<int> descriptorsOnStatOf(int pid) {
    // Each entry of /proc/self/fd is a link to what the descriptor has open, so comparing link
    // targets finds the files a reader holds without asking the reader.
    QList<int> found;
    const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == stat) found.append(fd.toInt());
    }
    return found;
}

// Reads on after a hit, because the checks of kept files need a walk that has reached its end.
bool walkFinds(ProcessTableReader& reader, int pid) {
    bool found = false;
    ProcessStat process;
    EXPECT_TRUE(reader.begin());
    while (reader.next(process)) found = found || process.pid == pid;
    return found;
}

TEST(ProcessTableReader, KeepsEachStatOfThisMachineOpenAcrossWalksUntilItsProcessEnds) {
    char sleepPath[] = "/bin/sleep";
    char seconds[] = "60";
    char* argv[] = {sleepPath, seconds, nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, sleepPath, nullptr, nullptr, argv, environ), 0);

    ProcessTableReader reader;
    ASSERT_TRUE(walkFinds(reader, child));
    const QList<int> kept = descriptorsOnStatOf(child);
    ASSERT_EQ(kept.size(), 1) << "its stat stays open after the walk";
    const std::uint64_t opensOfFirstWalk = reader.opens();

    // The next walk reads every process through the file it kept: it opens
    // only the stat of processes started in between (this machine builds).
    ASSERT_TRUE(walkFinds(reader, child));
    EXPECT_EQ(descriptorsOnStatOf(child), kept);
    // Some opens are allowed, as other processes may start between the walks. If the first walk
    // opened 400 files, the second must stay below 100.
    EXPECT_LT(reader.opens() - opensOfFirstWalk, opensOfFirstWalk / 4);

    ::kill(child, SIGKILL);
    // A killed child stays listed in /proc as a zombie until it is reaped, so the walk below would
    // still find it without this wait.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(walkFinds(reader, child));
    EXPECT_TRUE(descriptorsOnStatOf(child).isEmpty()) << "a process gone lets go of its file";
}

// Kept files count against the process's open files: a quarter of its limit
// at most, and never more than 1024 however high the limit.
TEST(ProcessTableReader, KeepsAtMostAQuarterOfTheOpenFileLimitAndNeverPast1024) {
    // The open-file limit holds for the whole process, so lowering it here must not reach other
    // tests.
    VANTLE_RUN_IN_OWN_PROCESS();
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    const struct {
        rlim_t soft;
        size_t kept;
    } cases[] = {{40, 10}, {400, 100}, {4096, 1024}, {65536, 1024}};
    for (const auto& c : cases) {
        // setrlimit refuses a soft limit above the hard one, so rows this machine cannot reach are
        // passed over. Only the soft limit is changed, which lets a later row raise it again
        // without privileges.
        if (c.soft > before.rlim_max) continue;
        limit.rlim_cur = c.soft;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        EXPECT_EQ(ProcessTableReader::keptOpenLimit(), c.kept) << c.soft;
    }

    // A walk of this machine under a limit of 40 keeps 10 files at most,
    // however many processes it lists (a dozen of our own at least).
    std::vector<pid_t> children;
    char sleepPath[] = "/bin/sleep";
    char seconds[] = "60";
    char* argv[] = {sleepPath, seconds, nullptr};
    // Twelve children are more than the ten files that may be kept, so the cap is reached even on
    // a machine with few other processes.
    for (int i = 0; i < 12; ++i) {
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, sleepPath, nullptr, nullptr, argv, environ), 0);
        children.push_back(child);
    }
    limit.rlim_cur = std::min<rlim_t>(40, before.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    {
        // The block ends the reader before the old limit is put back. The child must be found
        // although not every process can have a kept file: the cap limits what stays open, not
        // what is listed.
        ProcessTableReader reader;
        EXPECT_TRUE(walkFinds(reader, children.back()));
        EXPECT_GT(reader.keptOpenCount(), 0u);
        EXPECT_LE(reader.keptOpenCount(), 10u);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    for (const pid_t child : children) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
}

// read() needs no begin() before it. Pids 3000 and 3001 have entries in the fixture but no usable
// stat, and 0 and -1 name no process; all fail in the same way as a pid that is absent.
TEST(ProcessTableReader, ReadsOneProcessByItsPid) {
    ProcessTableReader reader(test::linuxFixturesDir() + "/minimal-vm");
    ProcessStat process;
    ASSERT_TRUE(reader.read(2001, process));
    EXPECT_EQ(process.name, "gnome-shell-calendar-server");
    ASSERT_TRUE(reader.read(1, process));
    EXPECT_EQ(process.cpuTicks, 200u);
    for (const int pid : {3000, 3001, 999999, 0, -1}) EXPECT_FALSE(reader.read(pid, process)) << pid;
    EXPECT_FALSE(ProcessTableReader(test::linuxFixturesDir() + "/missing").read(1, process));
}

}  // namespace
}  // namespace vantle::platform
