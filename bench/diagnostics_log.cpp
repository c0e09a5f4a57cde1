// The diagnostics log with "Enable Logging" on: what a call costs its caller,
// proof that the caller does no file I/O, and that all lines reach the file
// whole and in each thread's order.

#include "bench_report.h"

#include "settings/developer_mode_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

using vantle::DeveloperModeStore;
namespace bench = vantle::bench;

namespace {

// checkLogFile reads the thread number as a single digit, and main prints callers[0] and
// callers[1] by index, so this has to stay between 2 and 10.
constexpr int kThreads = 2;
constexpr int kCallsPerThread = 5000;

// One slot per benchmark thread, picked by thread index, so the threads need no lock. main reads
// the slots only after runBenchmarks has returned. A slot whose thread never ran keeps counted
// false.
struct CallerRecord {
    bench::Samples calls;
    unsigned long long writeBytes = 0;
    bool counted = false;
};
CallerRecord callers[kThreads];

// The category names the thread and the message is nothing but a running number from 0, which lets
// checkLogFile recover each thread's order from the file.
void BM_LogCall(benchmark::State& state) {
    auto& store = DeveloperModeStore::shared();
    CallerRecord& record = callers[state.thread_index()];
    const QString category = QStringLiteral("t%1").arg(state.thread_index());
    int sequence = 0;
    // thread-self resolves to the thread that reads it, so bytes written by the log queue's thread
    // don't show up here.
    const auto ioBefore = bench::ioCalls("/proc/thread-self/io");
    for (auto _ : state) {
        // Made before the clock starts, so that formatting the number isn't charged to the log
        // call.
        const QString message = QString::number(sequence++);
        const auto start = bench::Clock::now();
        store.log(message, category);
        const double ns = bench::nanosecondsBetween(start, bench::Clock::now());
        record.calls.add(ns);
        // Manual time is in seconds: a call of 1500 ns is reported as 0.0000015.
        state.SetIterationTime(ns / 1e9);
    }
    const auto ioAfter = bench::ioCalls("/proc/thread-self/io");
    record.counted = ioBefore && ioAfter;
    if (record.counted) record.writeBytes = ioAfter->writeBytes - ioBefore->writeBytes;
}
// The fixed iteration count makes the expected file length known: 2 threads × 5000 calls = 10000
// lines.
BENCHMARK(BM_LogCall)->UseManualTime()->Threads(kThreads)->Iterations(kCallsPerThread);

struct FileCheck {
    int lines = 0;
    int misplaced = 0;  // malformed, from no known thread, or out of its thread's order
};

// A file that can't be opened gives zero lines, which main treats as incomplete.
FileCheck checkLogFile() {
    FileCheck check;
    QFile file(DeveloperModeStore::logFileURL());
    if (!file.open(QIODevice::ReadOnly)) return check;
    int next[kThreads] = {};
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        ++check.lines;
        // "yyyy-MM-ddTHH:mm:ssZ  [tN] sequence"
        const int thread = line.size() > 26 && line.mid(20, 4) == "  [t" ? line.at(24) - '0' : -1;
        // In a line ending "Z  [t1] 42", the digit at column 24 gives thread 1 and the text from
        // column 27 gives 42, which must equal next[1].
        if (thread < 0 || thread >= kThreads || line.mid(25, 2) != "] " ||
            line.mid(27).trimmed().toInt() != next[thread]) {
            ++check.misplaced;
            // The expected number stays put, so after one lost line all later lines of that thread
            // count as misplaced too.
            continue;
        }
        ++next[thread];
    }
    return check;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + "/state").toUtf8());
    QCoreApplication app(argc, argv);
    auto& store = DeveloperModeStore::shared();
    store.setVerboseLogging(true);
    // Whatever is already queued goes out before the file is removed, so it can't turn up among
    // the benchmark's lines.
    store.flushLog();
    QFile::remove(DeveloperModeStore::logFileURL());

    // The log queue's own thread: its count shows that the counter sees file writes.
    const auto queueIo = [] {
        std::optional<bench::IoCalls> calls;
        // The counter has to be read inside the queue, since reading it here would give the main
        // thread's figures.
        DeveloperModeStore::logQueue().sync([&] { calls = bench::ioCalls("/proc/thread-self/io"); });
        return calls;
    };
    const auto queueBefore = queueIo();

    bench::runBenchmarks(argc, argv);
    const auto drainStart = bench::Clock::now();
    // Waits for the backlog the callers left behind; both the queue's second reading and
    // checkLogFile depend on it.
    store.flushLog();
    const double drainMs = bench::nanosecondsBetween(drainStart, bench::Clock::now()) / 1e6;
    const auto queueAfter = queueIo();

    bench::Samples all;
    unsigned long long callerWriteBytes = 0;
    for (const CallerRecord& record : callers) {
        if (!record.counted || record.calls.size() == 0 || !queueBefore || !queueAfter) {
            std::fprintf(stderr, "diagnostics_log: a thread was not measured (no /proc/thread-self/io?)\n");
            return 1;
        }
        callerWriteBytes += record.writeBytes;
    }
    const unsigned long long queueWriteBytes = queueAfter->writeBytes - queueBefore->writeBytes;
    const FileCheck check = checkLogFile();
    bench::printFigure("log_call_median_t0", callers[0].calls.median(), "ns", 0);
    bench::printFigure("log_call_median_t1", callers[1].calls.median(), "ns", 0);
    bench::printFigure("log_caller_write_bytes", static_cast<double>(callerWriteBytes), "bytes", 0);
    bench::printFigure("log_queue_write_bytes", static_cast<double>(queueWriteBytes), "bytes", 0);
    bench::printFigure("log_queue_drain", drainMs, "ms", 1);
    bench::printFigure("log_lines_written", check.lines, "count", 0);
    bench::printFigure("log_lines_misplaced", check.misplaced, "count", 0);
    const bool complete = check.lines == kThreads * kCallsPerThread && check.misplaced == 0;
    if (queueWriteBytes == 0) std::fprintf(stderr, "diagnostics_log: the counter saw no file writes at all\n");
    // Zero bytes from the callers count as proof only if the same counter saw the queue's writes.
    return complete && callerWriteBytes == 0 && queueWriteBytes > 0 ? 0 : 1;
}
