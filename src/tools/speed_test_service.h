#pragma once

#include "sampling/reading_history.h"
#include "tools/speed_test_run.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>

namespace vantle {

namespace platform {
class SerialQueue;
}

// Measures the internet connection against the Cloudflare speed-test service:
// latency (ping and jitter), download and upload. The requests run on the
// "kelvas.speedtest" queue; everything published is assigned on the main
// thread. The last eight complete runs are kept in memory only.
class SpeedTestService : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, ping, download, upload, done, failed, cancelled };
    Q_ENUM(Phase)

    // One complete run.
    struct SpeedTestResult {
        QUuid id;
        QDateTime date;
        double pingMs = 0;
        double downloadMbps = 0;
        double uploadMbps = 0;
        bool operator==(const SpeedTestResult&) const = default;
    };

private:
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(std::optional<double> pingMs READ pingMs NOTIFY pingMsChanged)
    Q_PROPERTY(std::optional<double> jitterMs READ jitterMs NOTIFY jitterMsChanged)
    Q_PROPERTY(std::optional<double> downloadMbps READ downloadMbps NOTIFY downloadMbpsChanged)
    Q_PROPERTY(std::optional<double> uploadMbps READ uploadMbps NOTIFY uploadMbpsChanged)
    Q_PROPERTY(QString serverLabel READ serverLabel CONSTANT)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)

public:
    static constexpr int kHistoryLimit = 8;

    static SpeedTestService& shared();
    static QUrl defaultBaseURL();
    static QString rawValue(Phase phase);

    // `base` is the service's address (tests give a loopback server's) and
    // `tls` the trust its requests use.
    explicit SpeedTestService(QUrl base = defaultBaseURL(), QSslConfiguration tls = defaultTls(),
                              SpeedTestRun::Timing timing = {}, QObject* parent = nullptr);
    // Ends a run in progress and waits for the queue to let go of it.
    ~SpeedTestService() override;

    // Main thread. Does nothing while running; otherwise clears the results
    // (not the history) and queues a run.
    void start();
    // Main thread. Ends the run at once: its request is aborted and nothing
    // it would still report is published.
    void cancel();

    bool isRunning() const { return isRunning(m_phase); }
    static bool isRunning(Phase phase) {
        return phase == Phase::ping || phase == Phase::download || phase == Phase::upload;
    }

    Phase phase() const { return m_phase; }
    const QString& statusText() const { return m_statusText; }
    double progress() const { return m_progress; }
    std::optional<double> pingMs() const { return m_pingMs; }
    std::optional<double> jitterMs() const { return m_jitterMs; }
    std::optional<double> downloadMbps() const { return m_downloadMbps; }
    std::optional<double> uploadMbps() const { return m_uploadMbps; }
    QString serverLabel() const { return QStringLiteral("Cloudflare"); }
    const std::optional<QString>& lastError() const { return m_lastError; }
    const QList<SpeedTestResult>& history() const { return m_history.list(); }

Q_SIGNALS:
    void phaseChanged();
    void statusTextChanged();
    void progressChanged();
    void pingMsChanged();
    void jitterMsChanged();
    void downloadMbpsChanged();
    void uploadMbpsChanged();
    void lastErrorChanged();
    void historyChanged();

private:
    static QSslConfiguration defaultTls();

    void apply(quint64 generation, const SpeedTestRun::Event& event);
    void finish();
    // Queue only.
    void beginNextRun();

    void setPhase(Phase value);
    void setStatusText(const QString& value);
    void setProgress(double value);
    void setPingMs(std::optional<double> value);
    void setJitterMs(std::optional<double> value);
    void setDownloadMbps(std::optional<double> value);
    void setUploadMbps(std::optional<double> value);
    void setLastError(std::optional<QString> value);

    const QUrl m_base;
    const QSslConfiguration m_tls;
    const SpeedTestRun::Timing m_timing;

    Phase m_phase = Phase::idle;
    QString m_statusText = QStringLiteral("Ready");
    double m_progress = 0;
    std::optional<double> m_pingMs;
    std::optional<double> m_jitterMs;
    std::optional<double> m_downloadMbps;
    std::optional<double> m_uploadMbps;
    std::optional<QString> m_lastError;
    ReadingHistory<SpeedTestResult> m_history{kHistoryLimit, ReadingHistory<SpeedTestResult>::Order::newestFirst};

    // Main thread: the run whose reports count, and its cancel flag.
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelFlag;
    // Lets a report that reaches the main thread late find the service gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    // Queue only: the run in progress and those waiting behind it.
    struct Pending {
        quint64 generation;
        std::shared_ptr<std::atomic<bool>> cancelFlag;
    };
    std::deque<Pending> m_pending;
    SpeedTestRun* m_active = nullptr;

    std::unique_ptr<platform::SerialQueue> m_queue;
};

}  // namespace vantle
