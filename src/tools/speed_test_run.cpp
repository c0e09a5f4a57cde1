/*
 * Measures a connection in three stages on the event loop: small probes for latency, then one
 * download, then one upload. `send` starts each request; its end comes through `requestEnded`, or
 * through `answered` when the server has more to send than was asked, and both lead to `conclude`,
 * which judges the reply by stage and takes the next step. One request runs at a time, and
 * `m_reply` names it: handlers that find another reply there, or none, do nothing. The shared
 * cancel flag is looked at between steps and at each tick, and `end` reports the closing event
 * once.
 */
#include "tools/speed_test_run.h"

#include "foundation/pinned_session.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace vantle {

namespace {

bool isSuccess(const std::optional<int>& status) { return status && *status >= 200 && *status <= 299; }

double mbps(qint64 bytes, double seconds) {
    // Bytes become megabits: 25,000,000 bytes in 2 s are 100, provided 2 s is above the floor. The
    // floor keeps a tiny time from blowing up the figure.
    return static_cast<double>(bytes) * 8.0 / std::max(seconds, SpeedTestRun::kMinimumSeconds) / 1'000'000.0;
}

}  // namespace

bool SpeedTestRun::probeAnswered(const Reply& reply) {
    // A redirect counts here, unlike in the transfers: it too shows that the round trip was made.
    return reply.httpStatus && *reply.httpStatus >= 200 && *reply.httpStatus <= 399;
}

std::optional<SpeedTestRun::Latency> SpeedTestRun::latencyOf(const std::vector<double>& samplesMs) {
    if (samplesMs.empty()) return std::nullopt;
    const double n = static_cast<double>(samplesMs.size());
    double sum = 0;
    for (double sample : samplesMs) sum += sample;
    const double mean = sum / n;
    double squares = 0;
    for (double sample : samplesMs) squares += (sample - mean) * (sample - mean);
    // The spread is divided by n, not n - 1, so a single sample gives 0 rather than a division by
    // zero. Samples of 10, 20 and 30 ms give a mean of 20 and a spread of about 8.2.
    return Latency{mean, std::sqrt(squares / n)};
}

SpeedTestRun::Outcome SpeedTestRun::readDownload(const Reply& reply) {
    if (!reply.httpStatus) return reply.transportError;
    if (!isSuccess(reply.httpStatus)) return QStringLiteral("Download HTTP error");
    // An answer cut short after its head still has a good status, so the byte count decides
    // whether there is enough to measure.
    if (reply.bytesReceived < kMinimumDownloadBytes) return QStringLiteral("Download too small");
    return mbps(reply.bytesReceived, reply.seconds);
}

SpeedTestRun::Outcome SpeedTestRun::readUpload(const Reply& reply) {
    // Only a 2xx answer says the body arrived; a redirect or an error page does not.
    if (!reply.httpStatus) return reply.transportError;
    if (!isSuccess(reply.httpStatus)) return QStringLiteral("Upload HTTP ") + QString::number(*reply.httpStatus);
    return mbps(reply.bytesSent, reply.seconds);
}

SpeedTestRun::SpeedTestRun(QUrl base, QSslConfiguration tls, Timing timing,
                           std::shared_ptr<std::atomic<bool>> cancelled, std::function<void(const Event&)> report,
                           QObject* parent)
    : QObject(parent),
      m_base(std::move(base)),
      m_tls(std::move(tls)),
      m_timing(timing),
      m_cancelled(std::move(cancelled)),
      m_report(std::move(report)) {}

SpeedTestRun::~SpeedTestRun() {
    if (m_reply) {
        // Aborting emits `finished` at once; without the disconnect, `requestEnded` would run on
        // an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void SpeedTestRun::start(std::function<void()> ended) {
    m_ended = std::move(ended);
    // The timers are made before the cancel check because `end` stops both of them.
    m_manager = new QNetworkAccessManager(this);
    m_limit = new QTimer(this);
    m_limit->setSingleShot(true);
    m_ticks = new QTimer(this);
    m_ticks->setInterval(m_timing.tickMs);
    connect(m_ticks, &QTimer::timeout, this, &SpeedTestRun::tick);
    if (isCancelled()) {
        end(Cancelled{});
        return;
    }
    m_stage = Stage::latency;
    m_report(LatencyStageBegan{});
    startProbe();
}

void SpeedTestRun::abortNow() {
    // `m_reply` stays set, so the `finished` signal that the abort causes still goes through
    // `requestEnded` and on to `conclude`.
    if (m_reply) m_reply->abort();
}

QUrl SpeedTestRun::downURL(qint64 bytes) const {
    QUrl url = m_base;
    url.setPath(QStringLiteral("/__down"));
    url.setQuery(QStringLiteral("bytes=") + QString::number(bytes));
    return url;
}

QNetworkReply* SpeedTestRun::send(const QUrl& url, const QByteArray* body, qint64 answerBytes) {
    QNetworkRequest request(url);
    request.setSslConfiguration(m_tls);
    request.setHeader(QNetworkRequest::UserAgentHeader, PinnedSession::userAgent());
    // An answer out of a cache would time the disk, not the network.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // The figure is of bytes on the wire: an answer packed by the server stays packed.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    // This limit is for a request on which no bytes move; `m_limit` bounds the request as a whole.
    request.setTransferTimeout(m_timing.idleLimitMs);
    // These members describe the current request only and are reset before the clock starts. The
    // clock therefore also covers any connection set-up the request needs.
    m_received = 0;
    m_answerBytes = answerBytes;
    m_answeredAt.reset();
    m_sent = 0;
    m_timedOut = false;
    m_unsized = false;
    m_clock.start();
    QNetworkReply* reply;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        reply = m_manager->post(request, *body);
    } else {
        reply = m_manager->get(request);
    }
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { take(reply); });
    // Qt hands over an answer that states no length (neither a length nor
    // chunks) only whole, at its end, and holds all of it meanwhile: such an
    // answer is refused at its head.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply != m_reply || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return;
        if (reply->header(QNetworkRequest::ContentLengthHeader).isValid()) return;
        if (reply->rawHeader(QByteArrayLiteral("Transfer-Encoding")).toLower().contains("chunked")) return;
        // Set before the abort, whose `finished` signal leads straight to the code that reads this
        // flag.
        m_unsized = true;
        reply->abort();
    });
    // Qt reports (0, 0) once the request is over: keep the most that left.
    connect(reply, &QNetworkReply::uploadProgress, this,
            [this](qint64 sent, qint64) { m_sent = std::max(m_sent, sent); });
    connect(reply, &QNetworkReply::finished, this, &SpeedTestRun::requestEnded);
    m_reply = reply;
    return reply;
}

// Counted and dropped as it comes: a download is a figure, not data to keep.
// A server that sends more than was asked is not read on: the figure is of
// the bytes asked for, in the time they took.
void SpeedTestRun::take(QNetworkReply* reply) {
    if (reply != m_reply || m_answeredAt) return;
    char scratch[16 * 1024];
    while (m_received < m_answerBytes) {
        // Never reads past what was asked: with 1000 bytes to go it asks for 1000, not for a full
        // buffer.
        const qint64 got = reply->read(scratch, std::min<qint64>(sizeof scratch, m_answerBytes - m_received));
        if (got <= 0) break;
        m_received += got;
    }
    // A finished reply is already in the hands of `requestEnded`, which concludes it; going on
    // would conclude it twice.
    if (m_received < m_answerBytes || reply->isFinished()) return;
    answered(reply);
}

void SpeedTestRun::answered(QNetworkReply* reply) {
    m_answeredAt = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
    // An answer of just that length ends by itself, and its connection serves the next request.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // `finished` will follow by itself, and the time noted above stays the one that counts.
    if (length.isValid() && length.toLongLong() == m_received) return;
    // Left to the event loop so that the reply is not aborted inside its own `readyRead` signal.
    // The request may be over by then, hence the new check against `m_reply`.
    QMetaObject::invokeMethod(
        this,
        [this, reply] {
            if (reply != m_reply) return;
            Reply answered = replyOf(reply);
            m_reply = nullptr;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            m_limit->stop();
            m_ticks->stop();
            conclude(std::move(answered));
        },
        Qt::QueuedConnection);
}

void SpeedTestRun::startProbe() {
    send(downURL(kProbeBytes), nullptr, kProbeBytes);
    // The one timer serves all stages. Without dropping the former handler, each probe would add
    // another and a timeout would run them all.
    m_limit->disconnect(this);
    // A probe that does not answer in time is given up, and the stage goes on.
    connect(m_limit, &QTimer::timeout, this, [this] {
        if (!m_reply) return;
        QNetworkReply* late = m_reply;
        // Cleared and disconnected before the abort, or `requestEnded` would count the same probe
        // a second time.
        m_reply = nullptr;
        late->disconnect(this);
        late->abort();
        late->deleteLater();
        probeEnded(false, 0);
    });
    m_limit->start(m_timing.probeLimitMs);
}

void SpeedTestRun::probeEnded(bool answered, double seconds) {
    if (isCancelled()) {
        end(Cancelled{});
        return;
    }
    // The first probe may pay for name lookup, connection and TLS set-up, so its time is left out.
    // That leaves at most `kProbes` - 1 samples, fewer when probes fail.
    if (answered && m_probe != 0) m_samples.push_back(seconds * 1000.0);
    m_report(ProbeDone{m_probe});
    if (++m_probe < kProbes) {
        startProbe();
        return;
    }
    const auto latency = latencyOf(m_samples);
    // No sample at all means that every probe after the first failed.
    if (!latency) {
        fail(QStringLiteral("Latency probe failed"));
        return;
    }
    m_report(*latency);
    startDownload();
}

void SpeedTestRun::startDownload() {
    if (isCancelled()) {
        end(Cancelled{});
        return;
    }
    m_stage = Stage::download;
    m_report(DownloadStageBegan{});
    send(downURL(kDownloadBytes), nullptr, kDownloadBytes);
    m_limit->disconnect(this);
    connect(m_limit, &QTimer::timeout, this, [this] {
        // The flag goes up before the abort, since the abort runs through to `conclude` before it
        // returns.
        m_timedOut = true;
        abortNow();
    });
    m_limit->start(m_timing.transferLimitMs);
    m_lastTick = 0;
    m_ticks->start();
}

void SpeedTestRun::startUpload() {
    if (isCancelled()) {
        end(Cancelled{});
        return;
    }
    m_stage = Stage::upload;
    m_report(UploadStageBegan{});
    m_uploadBody = QByteArray(kUploadBytes, 'Z');
    // The path is absolute and replaces that of the base: a base path of /a/b still gives /__up.
    send(m_base.resolved(QUrl(QStringLiteral("/__up"))), &m_uploadBody, kUploadAnswerBytes);
    m_limit->disconnect(this);
    connect(m_limit, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        abortNow();
    });
    m_limit->start(m_timing.transferLimitMs);
    m_ticks->start();
}

void SpeedTestRun::tick() {
    if (isCancelled()) {
        end(Cancelled{});
        return;
    }
    const double t = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
    if (m_stage == Stage::download) {
        // Thins out the reports: after one at 1.00 s, a tick at 1.10 s is silent and one at 1.20 s
        // is reported.
        if (t - m_lastTick > 0.15) {
            m_lastTick = t;
            m_report(DownloadTick{t});
        }
    } else if (m_stage == Stage::upload) {
        m_report(UploadTick{t});
    }
}

SpeedTestRun::Reply SpeedTestRun::replyOf(QNetworkReply* reply) const {
    Reply r;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) r.httpStatus = status.toInt();
    // After an abort of ours Qt's own text would only say that the operation was cancelled, so our
    // reason goes first.
    r.transportError = m_timedOut  ? QStringLiteral("The request timed out.")
                       : m_unsized ? QStringLiteral("The answer did not say its length.")
                                   : reply->errorString();
    r.bytesReceived = m_received;
    r.bytesSent = m_sent;
    // When the wanted bytes were complete before the request ended, that moment counts, not the
    // present one.
    r.seconds = m_answeredAt.value_or(static_cast<double>(m_clock.nsecsElapsed()) / 1e9);
    return r;
}

void SpeedTestRun::requestEnded() {
    QNetworkReply* finished = m_reply;
    if (!finished) return;
    // What is still buffered counts too.
    take(finished);
    // Cleared only after `take`, which ignores any reply but the current one, and before
    // `conclude`, which may start the next request and set it again. The timers are stopped here
    // for the same reason.
    m_reply = nullptr;
    m_limit->stop();
    m_ticks->stop();
    Reply reply = replyOf(finished);
    finished->disconnect(this);
    finished->deleteLater();
    conclude(std::move(reply));
}

void SpeedTestRun::conclude(Reply reply) {
    if (isCancelled()) {
        end(Cancelled{});
        return;
    }
    // A request given up on may already have a status of 200. Without it the readers return the
    // transport error instead of a figure, and a probe counts as unanswered.
    if (m_timedOut || m_unsized) reply.httpStatus.reset();
    switch (m_stage) {
    case Stage::latency: probeEnded(probeAnswered(reply), reply.seconds); return;
    case Stage::download: {
        const Outcome outcome = readDownload(reply);
        // A text in the outcome is a failure to show; a number is the figure.
        if (const auto* message = std::get_if<QString>(&outcome)) {
            fail(*message);
            return;
        }
        m_report(Download{std::get<double>(outcome)});
        startUpload();
        return;
    }
    case Stage::upload: {
        const Outcome outcome = readUpload(reply);
        if (const auto* message = std::get_if<QString>(&outcome)) {
            fail(*message);
            return;
        }
        m_report(Upload{std::get<double>(outcome)});
        end(Finished{});
        return;
    }
    }
}

void SpeedTestRun::fail(const QString& message) {
    // An error that a cancellation caused is the cancellation.
    if (isCancelled()) {
        end(Cancelled{});
    } else {
        end(Failed{message});
    }
}

void SpeedTestRun::end(const Event& last) {
    // The first closing event wins; later calls do nothing.
    if (m_over) return;
    m_over = true;
    m_limit->stop();
    m_ticks->stop();
    if (m_reply) {
        // Disconnected first, so that the abort does not lead back through `requestEnded` into
        // `conclude`.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_uploadBody = QByteArray();
    m_report(last);
    // Called last, after the closing event is out and the request, timers and upload body are let
    // go.
    if (m_ended) m_ended();
}

}  // namespace vantle
