/*
 * Runs a speed test on a serial queue and turns its events into values published on the main
 * thread. start() clears the last figures and queues a run tagged with a generation number and its
 * own cancel flag; beginNextRun() then takes the waiting runs one at a time. Each event hops to
 * the main thread, where apply() drops it unless its generation is the latest and its flag is
 * unset. The pending list and the active run belong to the queue, the published values to the main
 * thread, and the atomic flag is what both sides read.
 */
#include "tools/speed_test_service.h"

#include "foundation/number_text.h"
#include "foundation/pinned_session.h"
#include "platform/serial_queue.h"

#include <algorithm>

namespace vantle {

SpeedTestService& SpeedTestService::shared() {
    // Allocated once and not deleted, so the destructor's wait on the queue takes no part in
    // static destruction at exit.
    static SpeedTestService* instance = new SpeedTestService;
    return *instance;
}

QUrl SpeedTestService::defaultBaseURL() { return QUrl(QStringLiteral("https://speed.cloudflare.com")); }

QSslConfiguration SpeedTestService::defaultTls() { return PinnedSession::defaultTlsConfiguration(); }

QString SpeedTestService::rawValue(Phase phase) {
    switch (phase) {
    case Phase::idle: return QStringLiteral("idle");
    case Phase::ping: return QStringLiteral("ping");
    case Phase::download: return QStringLiteral("download");
    case Phase::upload: return QStringLiteral("upload");
    case Phase::done: return QStringLiteral("done");
    case Phase::failed: return QStringLiteral("failed");
    case Phase::cancelled: return QStringLiteral("cancelled");
    }
    return {};
}

SpeedTestService::SpeedTestService(QUrl base, QSslConfiguration tls, SpeedTestRun::Timing timing, QObject* parent)
    : QObject(parent),
      m_base(std::move(base)),
      m_tls(std::move(tls)),
      m_timing(timing),
      m_queue(std::make_unique<platform::SerialQueue>(QStringLiteral("kelvas.speedtest"), QThread::NormalPriority)) {}

SpeedTestService::~SpeedTestService() {
    if (m_cancelFlag) m_cancelFlag->store(true);
    // The active run lives on the queue's thread, so it is deleted there, and sync() holds the
    // destructor until that is done. Clearing the pending list first leaves nothing to begin for a
    // beginNextRun() still in the queue.
    m_queue->sync([this] {
        m_pending.clear();
        delete m_active;
        m_active = nullptr;
    });
}

void SpeedTestService::start() {
    if (isRunning()) return;
    ++m_generation;
    // A new flag, not the old one set back to false: a cancelled run may still be draining and
    // must go on seeing its own flag as true.
    m_cancelFlag = std::make_shared<std::atomic<bool>>(false);
    setLastError(std::nullopt);
    setPingMs(std::nullopt);
    setJitterMs(std::nullopt);
    setDownloadMbps(std::nullopt);
    setUploadMbps(std::nullopt);
    setProgress(0);
    setStatusText(QStringLiteral("Starting…"));
    // Set here and not left to the run's first event: from now on isRunning() is true, so a second
    // start() is refused.
    setPhase(Phase::ping);
    const Pending run{m_generation, m_cancelFlag};
    m_queue->async([this, run] {
        m_pending.push_back(run);
        // With a run still active nothing begins here; its end callback calls beginNextRun(),
        // which finds this entry.
        if (!m_active) beginNextRun();
    });
}

void SpeedTestService::beginNextRun() {
    // Runs one after another: a cancelled run drains before the next begins.
    while (!m_active && !m_pending.empty()) {
        const Pending run = m_pending.front();
        m_pending.pop_front();
        if (run.cancelFlag->load()) continue;
        // Locked on the main thread before `this` is used: once the service and its m_alive are
        // gone, the report is dropped.
        const std::weak_ptr<int> alive = m_alive;
        const quint64 generation = run.generation;
        auto report = [this, alive, generation](const SpeedTestRun::Event& event) {
            platform::onMain([this, alive, generation, event] {
                if (alive.lock()) apply(generation, event);
            });
        };
        m_active = new SpeedTestRun(m_base, m_tls, m_timing, run.cancelFlag, std::move(report));
        // A run that ends within start() leaves m_active null, and the loop goes on to the next
        // entry.
        m_active->start([this] {
            // The run is still executing the code that called this, so it must not be deleted on
            // the spot.
            m_active->deleteLater();
            m_active = nullptr;
            // After the run's own events have left.
            m_queue->async([this] { beginNextRun(); });
        });
    }
}

void SpeedTestService::cancel() {
    // The flag comes first: events already on their way to the main thread are then refused by
    // apply(). That includes the run's own Cancelled, so the cancelled state is published below.
    if (m_cancelFlag) m_cancelFlag->store(true);
    m_queue->async([this] {
        if (m_active) m_active->abortNow();
    });
    setPhase(Phase::cancelled);
    setStatusText(QStringLiteral("Cancelled"));
    setProgress(0);
}

void SpeedTestService::apply(quint64 generation, const SpeedTestRun::Event& event) {
    // A report of an earlier or a cancelled run changes nothing.
    if (generation != m_generation || !m_cancelFlag || m_cancelFlag->load()) return;
    using Run = SpeedTestRun;
    if (std::holds_alternative<Run::LatencyStageBegan>(event)) {
        setPhase(Phase::ping);
        setStatusText(QStringLiteral("Measuring latency…"));
        setProgress(0.05);
    } else if (const auto* probe = std::get_if<Run::ProbeDone>(&event)) {
        // The probes share the span from 0.05 to 0.20: index 2 gives 0.05 + 0.15 * 3 / 6 = 0.125.
        setProgress(0.05 + 0.15 * (probe->index + 1) / Run::kProbes);
    } else if (const auto* latency = std::get_if<Run::Latency>(&event)) {
        setPingMs(latency->pingMs);
        setJitterMs(latency->jitterMs);
        setProgress(0.22);
        setStatusText(QStringLiteral("Ping ") + NumberText::fixed(latency->pingMs, 0) + QStringLiteral(" ms"));
    } else if (std::holds_alternative<Run::DownloadStageBegan>(event)) {
        setPhase(Phase::download);
        setStatusText(QStringLiteral("Download test…"));
        setProgress(0.25);
    } else if (const auto* tick = std::get_if<Run::DownloadTick>(&event)) {
        // Time stands in for the amount done: 10 s gives 0.50, and from 17.2 s on the bar waits at
        // 0.68, below the 0.72 of a finished download.
        setProgress(std::min(0.25 + tick->seconds / 40.0, 0.68));
        setStatusText(QStringLiteral("Downloading… ") + NumberText::fixed(tick->seconds, 0) + QStringLiteral("s"));
    } else if (const auto* download = std::get_if<Run::Download>(&event)) {
        setDownloadMbps(download->mbps);
        setProgress(0.72);
        setStatusText(QStringLiteral("↓ ") + NumberText::fixed(download->mbps, 1) + QStringLiteral(" Mbps"));
    } else if (std::holds_alternative<Run::UploadStageBegan>(event)) {
        setPhase(Phase::upload);
        setStatusText(QStringLiteral("Upload test…"));
        setProgress(0.75);
    } else if (const auto* tick = std::get_if<Run::UploadTick>(&event)) {
        // 3 s gives 0.85, and from 6 s on the bar waits at 0.95.
        setProgress(std::min(0.75 + tick->seconds / 30.0, 0.95));
        setStatusText(QStringLiteral("Uploading… ") + NumberText::fixed(tick->seconds, 0) + QStringLiteral("s"));
    } else if (const auto* upload = std::get_if<Run::Upload>(&event)) {
        setUploadMbps(upload->mbps);
        setProgress(0.98);
        setStatusText(QStringLiteral("↑ ") + NumberText::fixed(upload->mbps, 1) + QStringLiteral(" Mbps"));
    } else if (std::holds_alternative<Run::Finished>(event)) {
        finish();
    } else if (const auto* failed = std::get_if<Run::Failed>(&event)) {
        setPhase(Phase::failed);
        setLastError(failed->message);
        setStatusText(QStringLiteral("Failed"));
    } else if (std::holds_alternative<Run::Cancelled>(event)) {
        setPhase(Phase::cancelled);
        setStatusText(QStringLiteral("Cancelled"));
    }
}

void SpeedTestService::finish() {
    setPhase(Phase::done);
    setProgress(1.0);
    setStatusText(QStringLiteral("Done"));
    // start() emptied these, so only figures of this run can make an entry; a run lacking one is
    // not kept.
    if (m_pingMs && m_downloadMbps && m_uploadMbps) {
        m_history.append({QUuid::createUuid(), QDateTime::currentDateTime(), *m_pingMs, *m_downloadMbps, *m_uploadMbps});
        m_history.publish();
        Q_EMIT historyChanged();
    }
}

// Like the setters below, it stores before it emits, so a slot reads the new value, and it emits
// even when the value is unchanged.
void SpeedTestService::setPhase(Phase value) {
    m_phase = value;
    Q_EMIT phaseChanged();
}

void SpeedTestService::setStatusText(const QString& value) {
    m_statusText = value;
    Q_EMIT statusTextChanged();
}

void SpeedTestService::setProgress(double value) {
    m_progress = value;
    Q_EMIT progressChanged();
}

void SpeedTestService::setPingMs(std::optional<double> value) {
    m_pingMs = value;
    Q_EMIT pingMsChanged();
}

void SpeedTestService::setJitterMs(std::optional<double> value) {
    m_jitterMs = value;
    Q_EMIT jitterMsChanged();
}

void SpeedTestService::setDownloadMbps(std::optional<double> value) {
    m_downloadMbps = value;
    Q_EMIT downloadMbpsChanged();
}

void SpeedTestService::setUploadMbps(std::optional<double> value) {
    m_uploadMbps = value;
    Q_EMIT uploadMbpsChanged();
}

void SpeedTestService::setLastError(std::optional<QString> value) {
    m_lastError = std::move(value);
    Q_EMIT lastErrorChanged();
}

}  // namespace vantle
