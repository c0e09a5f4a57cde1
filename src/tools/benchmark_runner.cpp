/*
 * Measures processor speed by repeating a Mandelbrot kernel for a set time, first on one thread
 * and then on several. run() starts a pipeline thread that warms up, measures, pauses and measures
 * again. That thread does not touch the published state itself: it posts changes to the main loop,
 * tagged with the run's id. cancel() stops and joins the thread, then raises the id so that
 * changes still queued are dropped.
 */
#include "tools/benchmark_runner.h"

#include "platform/serial_queue.h"
#include "sampling/cpu_monitor.h"
#include "sampling/sampling_demand.h"
#include "tools/work_sink.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <pthread.h>
#include <vector>

namespace vantle {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A pass may overrun the time, so 10.4 s of 10 gives 1 and not 1.04; a total of zero counts as
// complete.
double fractionOf(double elapsed, double total) { return total > 0 ? std::min(elapsed / total, 1.0) : 1.0; }

}  // namespace

// Millions of kernel iterations per second: 3,000,000,000 iterations in 10 s score 300. The floor
// of one millisecond prevents a division by zero.
double BenchmarkRunner::Measurement::score() const {
    return static_cast<double>(iterations) / std::max(seconds, 0.001) / 1e6;
}

BenchmarkRunner& BenchmarkRunner::shared() {
    // Kept for the life of the process.
    static BenchmarkRunner* instance = new BenchmarkRunner([] { return CPUMonitor::shared().logicalCores(); });
    return *instance;
}

BenchmarkRunner::BenchmarkRunner(std::function<int()> logicalCores)
    : BenchmarkRunner(std::move(logicalCores), Timing{}) {}

BenchmarkRunner::BenchmarkRunner(std::function<int()> logicalCores, Timing timing)
    : m_logicalCores(std::move(logicalCores)), m_timing(timing) {
    // A run must not outlive the event loop it publishes to.
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &BenchmarkRunner::cancel);
    }
}

// Destroying a std::thread that is still joinable ends the process, so the thread is joined first.
BenchmarkRunner::~BenchmarkRunner() { cancel(); }

void BenchmarkRunner::run() {
    if (m_isRunning) return;
    // The last run has posted its end; its thread is finishing or done.
    if (m_pipeline.joinable()) m_pipeline.join();
    // Cleared only after the old thread has been joined; otherwise that thread could miss its
    // cancellation.
    m_cancelled = false;
    const std::uint64_t runId = ++m_runId;
    setIsRunning(true);
    setSingleCoreScore(std::nullopt);
    setMultiCoreScore(std::nullopt);
    setProgress(0);
    // The core count never changes; reading it here keeps the monitor on the main thread.
    const int workers = std::max(m_logicalCores(), 1);
    m_pipeline = std::thread([this, runId, workers] {
        pthread_setname_np(pthread_self(), "kelvas.bench");
        runPipeline(runId, workers);
    });
}

// Blocks until the thread ends. The kernel does not look at the flag, so the wait can last for the
// pass in progress.
void BenchmarkRunner::cancel() {
    if (!m_pipeline.joinable()) return;
    {
        // Set under the pause mutex, so the change cannot fall between the waiter's check and its
        // sleep, where the wake-up would be lost.
        std::lock_guard lock(m_pauseMutex);
        m_cancelled = true;
    }
    m_pauseWake.notify_all();
    m_pipeline.join();
    ++m_runId;
    // False when the run's end has already been applied; its final stage then stays. If that end
    // is still queued, the raised id drops it and the state is reset here.
    if (!m_isRunning) return;
    setIsRunning(false);
    setStage(QString());
}

void BenchmarkRunner::runPipeline(std::uint64_t runId, int workers) {
    post(runId, [](BenchmarkRunner& r) { r.setStage(kStageWarmingUp); });
    warmUp(m_timing.warmUp, m_cancelled);
    if (m_cancelled) return;

    post(runId, [](BenchmarkRunner& r) { r.setStage(kStageSingleCore); });
    const Measurement single = measureSingleCore(m_timing.measurement, m_cancelled, [this, runId](double f) {
        // The single-core part fills the first half of the progress and the multi-core part the
        // second: 0.4 of this measurement shows as 0.2.
        post(runId, [f](BenchmarkRunner& r) { r.setProgress(0.5 * f); });
    });
    if (m_cancelled) return;
    post(runId, [score = single.score()](BenchmarkRunner& r) { r.setSingleCoreScore(score); });

    pause(m_timing.pause);
    if (m_cancelled) return;

    post(runId, [](BenchmarkRunner& r) { r.setStage(kStageMultiCore); });
    const Measurement multi = measureMultiCore(workers, m_timing.measurement, m_cancelled, [this, runId](double f) {
        post(runId, [f](BenchmarkRunner& r) { r.setProgress(0.5 + 0.5 * f); });
    });
    // The end goes out as one post, so no other queued event can see the score without the
    // finished state.
    post(runId, [score = multi.score()](BenchmarkRunner& r) {
        r.setMultiCoreScore(score);
        r.setProgress(1.0);
        r.setStage(kStageDone);
        r.setIsRunning(false);
    });
}

void BenchmarkRunner::post(std::uint64_t runId, std::function<void(BenchmarkRunner&)> change) {
    // The runner outlives its pipeline thread, not the posts still queued on the main loop.
    platform::onMain([weak = QPointer<BenchmarkRunner>(this), runId, change = std::move(change)] {
        // Checked on the main loop at delivery, not when posting, since a cancel or a new run may
        // come in between.
        if (weak && weak->m_runId == runId) change(*weak);
    });
}

void BenchmarkRunner::pause(double seconds) {
    std::unique_lock lock(m_pauseMutex);
    // The predicate covers both a spurious wake-up and a cancel that came before the wait, which
    // then returns at once.
    m_pauseWake.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_cancelled.load(); });
}

// Returns the iterations done over a 240 by 240 grid, the unit of work behind the scores. Points
// that do not escape cost 900 each, so a pass is at most 51,840,000. Changing the grid or the
// limit alters what a pass costs.
std::int64_t BenchmarkRunner::mandelbrotKernel() {
    int size = 240;
    // Opaque to the compiler, so no pass can reuse the result of an earlier one.
    asm volatile("" : "+r"(size));
    std::int64_t total = 0;
    for (int r = 0; r < size; ++r) {
        const double ci = (static_cast<double>(r) / 240.0) * 2.4 + (-1.2);
        for (int c = 0; c < size; ++c) {
            const double cr = (static_cast<double>(c) / 240.0) * 3.2 + (-2.2);
            double x = 0, y = 0, xx = 0, yy = 0;
            int k = 0;
            do {
                const double t = xx - yy;
                // y must be updated before x, because it needs the old x; `t` likewise holds the
                // difference of the old squares.
                y = ci + y * (x + x);
                x = cr + t;
                ++k;
                xx = x * x;
                yy = y * y;
                // A NaN sum fails the test and ends the point, as an escape does.
            } while (xx + yy <= 4.0 && k < 900);
            total += k;
        }
    }
    return total;
}

// Runs at least one pass, even for zero seconds, and checks for cancellation between passes.
BenchmarkRunner::Measurement BenchmarkRunner::warmUp(double seconds, const std::atomic<bool>& cancelled) {
    WorkSink sink;
    const Clock::time_point start = Clock::now();
    do {
        sink.add(mandelbrotKernel());
    } while (secondsSince(start) < seconds && !cancelled);
    return {sink.total(), secondsSince(start)};
}

BenchmarkRunner::Measurement BenchmarkRunner::measureSingleCore(double seconds, const std::atomic<bool>& cancelled,
                                                                const ProgressFn& progress) {
    WorkSink sink;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    do {
        sink.add(mandelbrotKernel());
        elapsed = secondsSince(start);
        progress(fractionOf(elapsed, seconds));
    } while (elapsed < seconds && !cancelled);
    return {sink.total(), secondsSince(start)};
}

// `progress` is called once per worker as it finishes, from that worker's thread and outside the
// lock, so it must allow concurrent calls.
BenchmarkRunner::Measurement BenchmarkRunner::measureMultiCore(int workers, double seconds,
                                                               const std::atomic<bool>& cancelled,
                                                               const ProgressFn& progress) {
    WorkSink sink;
    std::mutex sinkMutex;
    const Clock::time_point start = Clock::now();
    auto worker = [&] {
        // Summed per thread, so the lock is taken once at the end and does not slow the measured
        // loop.
        std::int64_t local = 0;
        double elapsed = 0;
        do {
            local += mandelbrotKernel();
            elapsed = secondsSince(start);
        } while (elapsed < seconds && !cancelled);
        {
            std::lock_guard lock(sinkMutex);
            sink.add(local);
        }
        progress(fractionOf(elapsed, seconds));
    };
    std::vector<std::thread> others;
    others.reserve(static_cast<size_t>(std::max(workers - 1, 0)));
    for (int i = 1; i < workers; ++i) {
        others.emplace_back([&worker] {
            // Exactly 15 characters, the longest thread name Linux accepts.
            pthread_setname_np(pthread_self(), "kelvas.bench.mc");
            worker();
        });
    }
    // The calling thread is one of the workers: for 8 workers, 7 threads are started and this is
    // the eighth.
    worker();
    // Joined before the total is read and before the locals that the workers hold by reference go
    // away.
    for (std::thread& t : others) t.join();
    return {sink.total(), secondsSince(start)};
}

void BenchmarkRunner::setIsRunning(bool value) {
    m_isRunning = value;
    // Told before the signal goes out, so listeners find the sampling demand already matching the
    // new state.
    SamplingDemand::setBenchmarkRunning(value);
    Q_EMIT isRunningChanged();
}

void BenchmarkRunner::setStage(const QString& value) {
    m_stage = value;
    Q_EMIT stageChanged();
}

void BenchmarkRunner::setProgress(double value) {
    m_progress = value;
    Q_EMIT progressChanged();
}

// An empty value means no score yet; run() sends it to clear the last result.
void BenchmarkRunner::setSingleCoreScore(std::optional<double> value) {
    m_singleCoreScore = value;
    Q_EMIT singleCoreScoreChanged();
}

void BenchmarkRunner::setMultiCoreScore(std::optional<double> value) {
    m_multiCoreScore = value;
    Q_EMIT multiCoreScoreChanged();
}

}  // namespace vantle
