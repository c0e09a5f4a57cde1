#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace vantle {

// One speed-test run: six latency probes, a download and an upload, one
// request at a time on the thread the object lives on (the service's queue).
// It reports what happened through `report`; the service turns that into its
// published values.
class SpeedTestRun : public QObject {
    Q_OBJECT
public:
    static constexpr int kProbes = 6;
    static constexpr qint64 kProbeBytes = 1000;
    static constexpr qint64 kDownloadBytes = 12'000'000;
    static constexpr qint64 kUploadBytes = 4'000'000;
    // The upload's answer says only that the body arrived; more of it is not read.
    static constexpr qint64 kUploadAnswerBytes = 64 * 1024;
    // Fewer bytes than this make no download figure.
    static constexpr qint64 kMinimumDownloadBytes = 100'001;
    static constexpr double kMinimumSeconds = 0.05;

    struct Timing {
        int probeLimitMs = 15'000;
        int tickMs = 200;
        int idleLimitMs = 30'000;       // no byte moved for this long
        int transferLimitMs = 120'000;  // one request, whole
    };

    struct LatencyStageBegan {};
    struct ProbeDone {
        int index;
    };
    struct Latency {
        double pingMs;
        double jitterMs;
    };
    struct DownloadStageBegan {};
    struct DownloadTick {
        double seconds;
    };
    struct Download {
        double mbps;
    };
    struct UploadStageBegan {};
    struct UploadTick {
        double seconds;
    };
    struct Upload {
        double mbps;
    };
    struct Finished {};
    struct Failed {
        QString message;
    };
    struct Cancelled {};
    using Event = std::variant<LatencyStageBegan, ProbeDone, Latency, DownloadStageBegan, DownloadTick, Download,
                               UploadStageBegan, UploadTick, Upload, Finished, Failed, Cancelled>;

    // What a finished request told: whether an HTTP answer came (and its
    // status), the transport's error text when none did, and the counts.
    struct Reply {
        std::optional<int> httpStatus;
        QString transportError;
        qint64 bytesReceived = 0;
        qint64 bytesSent = 0;
        double seconds = 0;
    };
    // A figure, or the message the run fails with.
    using Outcome = std::variant<double, QString>;

    // A probe counts when an HTTP answer from 200 to 399 came.
    static bool probeAnswered(const Reply& reply);
    // Mean and population standard deviation of the counted round trips.
    static std::optional<Latency> latencyOf(const std::vector<double>& samplesMs);
    // Megabits per second of a download: a 2xx answer of more than 100,000 bytes.
    static Outcome readDownload(const Reply& reply);
    // Megabits per second of an upload: a 2xx answer; the bytes that really left count.
    static Outcome readUpload(const Reply& reply);

    // `cancelled` is shared with the service, which sets it from the main thread.
    SpeedTestRun(QUrl base, QSslConfiguration tls, Timing timing, std::shared_ptr<std::atomic<bool>> cancelled,
                 std::function<void(const Event&)> report, QObject* parent = nullptr);
    ~SpeedTestRun() override;

    // On the object's thread. `ended` runs once, after the last event.
    void start(std::function<void()> ended);
    // On the object's thread: ends the request in flight now.
    void abortNow();

private:
    enum class Stage { latency, download, upload };

    void startProbe();
    void probeEnded(bool answered, double seconds);
    void startDownload();
    void startUpload();
    QNetworkReply* send(const QUrl& url, const QByteArray* body, qint64 answerBytes);
    void take(QNetworkReply* reply);
    // The bytes asked for are in: the answer is timed here and cut off.
    void answered(QNetworkReply* reply);
    void tick();
    void requestEnded();
    void conclude(Reply reply);
    Reply replyOf(QNetworkReply* reply) const;
    void fail(const QString& message);
    void end(const Event& last);
    bool isCancelled() const { return m_cancelled->load(); }
    QUrl downURL(qint64 bytes) const;

    const QUrl m_base;
    const QSslConfiguration m_tls;
    const Timing m_timing;
    const std::shared_ptr<std::atomic<bool>> m_cancelled;
    const std::function<void(const Event&)> m_report;
    std::function<void()> m_ended;

    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    QTimer* m_limit = nullptr;
    QTimer* m_ticks = nullptr;
    QElapsedTimer m_clock;
    double m_lastTick = 0;
    Stage m_stage = Stage::latency;
    int m_probe = 0;
    std::vector<double> m_samples;
    qint64 m_received = 0;
    // The answer's bytes asked for: once they are in, the request is over.
    qint64 m_answerBytes = 0;
    std::optional<double> m_answeredAt;
    qint64 m_sent = 0;
    bool m_timedOut = false;
    bool m_unsized = false;  // the answer stated no length, and was refused
    QByteArray m_uploadBody;
    bool m_over = false;
};

}  // namespace vantle
