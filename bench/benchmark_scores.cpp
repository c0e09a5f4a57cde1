// The CPU benchmark's own scores on this machine: one full run of the shared
// runner, as the Monitor tab's button starts it, with its real timing.

#include "bench_report.h"

#include "sampling/cpu_monitor.h"
#include "tools/benchmark_runner.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace vantle;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchmarkRunner& runner = BenchmarkRunner::shared();
    const int cores = CPUMonitor::shared().logicalCores();

    const bench::Clock::time_point start = bench::Clock::now();
    // Connected before the run starts, so no change is missed. The signal also fires when the run
    // begins; the check lets that one pass and leaves the loop only once the runner is idle again,
    // however the run ended.
    QObject::connect(&runner, &BenchmarkRunner::isRunningChanged, &app, [&] {
        if (!runner.isRunning()) QCoreApplication::quit();
    });
    // Queued so that the run starts inside exec(): a quit() issued before the loop is running has
    // no effect, and exec() would then wait forever.
    QTimer::singleShot(0, &runner, &BenchmarkRunner::run);
    QCoreApplication::exec();
    const double seconds = bench::nanosecondsBetween(start, bench::Clock::now()) / 1e9;

    // Both scores are optional, so this check must precede the dereferences below.
    if (!runner.singleCoreScore() || !runner.multiCoreScore() || runner.stage() != BenchmarkRunner::kStageDone) {
        std::fprintf(stderr, "benchmark_scores: the run ended without both scores\n");
        return 1;
    }
    const double single = *runner.singleCoreScore();
    const double multi = *runner.multiCoreScore();
    bench::printFigure("benchmark_single_core_score", single, "Miter/s", 1);
    bench::printFigure("benchmark_multi_core_score", multi, "Miter/s", 1);
    bench::printFigure("benchmark_logical_cores", cores, "count", 0);
    bench::printFigure("benchmark_run_time", seconds, "s", 2);
    bench::printRatio("multi_over_single", multi / single);
    // Checked after the figures are printed, so a failing run still reports them: with a single
    // score of 100, a multi score of 199 exits with 1 and 200 passes.
    if (multi < 2 * single) {
        std::fprintf(stderr, "benchmark_scores: the multi-core score is less than twice the single-core score\n");
        return 1;
    }
    return 0;
}
