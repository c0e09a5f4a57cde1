#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vantle {

// A short fixed CPU benchmark: a warm-up, a single-core and a multi-core
// measurement of a Mandelbrot escape-count kernel. The run happens on a thread
// of its own; stage, progress and scores are published on the main thread.
class BenchmarkRunner : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(QString stage READ stage NOTIFY stageChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(std::optional<double> singleCoreScore READ singleCoreScore NOTIFY singleCoreScoreChanged)
    Q_PROPERTY(std::optional<double> multiCoreScore READ multiCoreScore NOTIFY multiCoreScoreChanged)

public:
    // Lengths of the timed steps, in seconds.
    struct Timing {
        double warmUp = 0.75;
        double measurement = 3.0;
        double pause = 0.5;
    };

    // Kernel iterations counted over a measured time.
    struct Measurement {
        std::int64_t iterations = 0;
        double seconds = 0;
        // Millions of iterations per second; the time never counts as less than 1 ms.
        double score() const;
    };

    // Called on a measuring thread with the share of the measurement time gone, 0 to 1.
    using ProgressFn = std::function<void(double fraction)>;

    static inline const QString kStageWarmingUp = QStringLiteral("Warming Up");
    static inline const QString kStageSingleCore = QStringLiteral("Single-Core");
    static inline const QString kStageMultiCore = QStringLiteral("Multi-Core");
    static inline const QString kStageDone = QStringLiteral("Done");

    static BenchmarkRunner& shared();
    // `logicalCores` is read on the main thread when a run starts; the shared
    // runner reads the CPU monitor's count.
    explicit BenchmarkRunner(std::function<int()> logicalCores);
    BenchmarkRunner(std::function<int()> logicalCores, Timing timing);
    // Cancels a run in progress and waits for its threads.
    ~BenchmarkRunner() override;

    // Main thread. Starts a run unless one is under way.
    void run();
    // Main thread. Ends a run in progress within one kernel pass of every
    // thread and waits for them; the run publishes nothing more and `stage`
    // returns to empty. Called at quit.
    void cancel();

    bool isRunning() const { return m_isRunning; }
    const QString& stage() const { return m_stage; }
    double progress() const { return m_progress; }
    std::optional<double> singleCoreScore() const { return m_singleCoreScore; }
    std::optional<double> multiCoreScore() const { return m_multiCoreScore; }

    // The workload: the sum of the escape counts (1 to 900) of a 240 × 240 grid.
    static std::int64_t mandelbrotKernel();
    // Each runs kernel passes, at least one, until `seconds` have gone by or
    // `cancelled` is set. The multi-core one runs `workers` threads, the calling
    // one among them, and reports progress as each of them finishes.
    static Measurement warmUp(double seconds, const std::atomic<bool>& cancelled);
    static Measurement measureSingleCore(double seconds, const std::atomic<bool>& cancelled,
                                         const ProgressFn& progress);
    static Measurement measureMultiCore(int workers, double seconds, const std::atomic<bool>& cancelled,
                                        const ProgressFn& progress);

Q_SIGNALS:
    void isRunningChanged();
    void stageChanged();
    void progressChanged();
    void singleCoreScoreChanged();
    void multiCoreScoreChanged();

private:
    void runPipeline(std::uint64_t runId, int workers);
    // Applies `change` on the main thread unless the run has been cancelled by then.
    void post(std::uint64_t runId, std::function<void(BenchmarkRunner&)> change);
    // Sleeps on the pipeline thread; returns early when the run is cancelled.
    void pause(double seconds);

    void setIsRunning(bool value);
    void setStage(const QString& value);
    void setProgress(double value);
    void setSingleCoreScore(std::optional<double> value);
    void setMultiCoreScore(std::optional<double> value);

    // Published: main thread only.
    bool m_isRunning = false;
    QString m_stage;
    double m_progress = 0;
    std::optional<double> m_singleCoreScore;
    std::optional<double> m_multiCoreScore;

    const std::function<int()> m_logicalCores;
    const Timing m_timing;
    // Main thread: the current run, so that posts of a cancelled run are dropped.
    std::uint64_t m_runId = 0;
    std::thread m_pipeline;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
};

}  // namespace vantle
