// One pass of the advisor's 4 s evaluation as the timer runs it: a snapshot
// of the shared monitors (after their first tick) and every rule, with one
// kind holding in its cooldown so the pass writes nothing. Also counts the
// read calls of the process across many passes: the snapshot copies published
// values and reads no file of its own.

#include "bench_report.h"

#include "advisor/system_advisor_model.h"
#include "sampling/cpu_monitor.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace vantle;

namespace {

constexpr int kCountedPasses = 1000;
bench::Samples samples;

void BM_Evaluation(benchmark::State& state) {
    SystemAdvisorModel& model = SystemAdvisorModel::shared();
    bench::timeIterations(
        state, samples, [&] { model.evaluate(); }, [] {});
}
BENCHMARK(BM_Evaluation)->UseManualTime()->Iterations(2000)->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::usePrivateHome(home.path().toStdString());
    QCoreApplication app(argc, argv);

    // Readings as a running monitor has them.
    CPUMonitor& cpu = CPUMonitor::shared();
    cpu.tick();
    QCoreApplication::sendPostedEvents();

    SystemAdvisorModel& model = SystemAdvisorModel::shared();
    AdvisorThresholds thresholds;
    thresholds.cpuWarning = 0;  // always holds: every pass after the first finds it cooling down
    thresholds.criticalTempBannersEnabled = false;
    model.setThresholds(thresholds);
    model.evaluate();
    if (model.activeWarnings().isEmpty()) {
        std::fprintf(stderr, "advisor_evaluation: the holding warning was not raised\n");
        return 1;
    }
    const qsizetype written = model.messages().size();

    const auto reads = bench::readCallsOf([&] {
        for (int i = 0; i < kCountedPasses; ++i) model.evaluate();
    });
    bench::runBenchmarks(argc, argv);
    if (samples.size() == 0 || !reads || model.messages().size() != written) {
        std::fprintf(stderr, "advisor_evaluation: not measured\n");
        return 1;
    }
    bench::printFigure("evaluation_median", samples.median() / 1000, "us");
    bench::printFigure("evaluation_read_calls", static_cast<double>(*reads) / kCountedPasses, "count", 3);
    return 0;
}
