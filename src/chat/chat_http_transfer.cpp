/*
 * Reads one network reply under two time limits and a size cap. Signals and timers lead to read(),
 * which either gathers the bytes in the outcome or puts them in the shared exchange under its
 * mutex. A breach of a limit records its result first and then aborts the reply, whose finished
 * signal leads to finish(), where the outcome is handed over. abort() is the other way out: it
 * disconnects from the reply, so no outcome follows.
 */
#include "chat/chat_http_transfer.h"

#include "chat/chat_http_failure.h"
#include "foundation/certificate_refusal.h"
#include "foundation/http_answer.h"

#include <QNetworkReply>
#include <QTimer>

#include <utility>

namespace vantle {

namespace {

// How often a flood's bytes are counted and handed on while Qt holds back `readyRead`.
constexpr int kWatchMs = 20;

// Not yet known counts as success: only a status that says so makes an error answer.
bool isError(int status) { return status >= 300; }

}  // namespace

const QString ChatHttpTransfer::kTooLarge = QStringLiteral("The reply is larger than allowed.");
const QString ChatHttpTransfer::kTimedOut = QStringLiteral("The request timed out.");
const QString ChatHttpTransfer::kOverdue = QStringLiteral("The request did not finish in time.");

ChatHttpTransfer::ChatHttpTransfer(QNetworkReply* reply, Limits limits, std::shared_ptr<ChatHttpExchange> exchange,
                                   Readable readable, Finished finished)
    : QObject(reply),
      m_reply(reply),
      m_silence(new QTimer(this)),
      m_deadline(new QTimer(this)),
      m_watch(new QTimer(this)),
      m_limits(limits),
      m_exchange(std::move(exchange)),
      m_readable(std::move(readable)),
      m_finished(std::move(finished)) {
    // The limit is the longest the server may keep silent, as a stream may
    // rightly take minutes while it keeps sending.
    m_silence->setSingleShot(true);
    m_silence->setInterval(m_limits.silenceMs);
    connect(m_silence, &QTimer::timeout, this, [this] { refuse(QNetworkReply::TimeoutError, kTimedOut); });
    m_silence->start();
    // A server that sends a byte now and then never reaches the silence
    // limit: this one is never restarted.
    if (m_limits.deadlineMs) {
        m_deadline->setSingleShot(true);
        connect(m_deadline, &QTimer::timeout, this, [this] { refuse(QNetworkReply::TimeoutError, kOverdue); });
        m_deadline->start(*m_limits.deadlineMs);
    }
    // Nothing here tells Qt to ignore the errors, so the handshake fails anyway; refusing first
    // puts the certificate's reason in the outcome.
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        refuse(QNetworkReply::SslHandshakeFailedError, CertificateRefusal::reason(errors));
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_silence->start();
        bool known = false;
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // A declared length over the cap ends the request before its body is read, such as 20 MiB
        // announced for a 200 answer capped at 16 MiB.
        if (known && length > capOf(status())) overCap(status());
    });
    // Sending a long body counts as activity, or a slow upload would run into the silence limit.
    connect(reply, &QNetworkReply::uploadProgress, this, [this] { m_silence->start(); });
    connect(reply, &QNetworkReply::readyRead, this, &ChatHttpTransfer::read);
    m_watch->setTimerType(Qt::PreciseTimer);
    m_watch->setInterval(kWatchMs);
    connect(m_watch, &QTimer::timeout, this, [this] {
        // The check matters: read() restarts the silence timer, so calling it every 20 ms with
        // nothing buffered would keep that timer from ever firing.
        if (m_reply->bytesAvailable() > 0) read();
    });
    m_watch->start();
    connect(reply, &QNetworkReply::finished, this, &ChatHttpTransfer::finish);
}

void ChatHttpTransfer::abort() {
    if (m_over) return;
    m_over = true;
    m_silence->stop();
    m_deadline->stop();
    m_watch->stop();
    // Must come before the reply's abort, whose finished signal would otherwise run finish().
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
}

qint64 ChatHttpTransfer::capOf(int status) const {
    return isError(status) ? m_limits.maxErrorReplyBytes : m_limits.maxReplyBytes;
}

int ChatHttpTransfer::status() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

void ChatHttpTransfer::overCap(int status) {
    if (!isError(status)) {
        refuse(0, kTooLarge);
        return;
    }
    // Aborting can bring further signals; the first result stands.
    if (m_outcome.failure || m_errorCut) return;
    m_errorCut = true;
    m_outcome.status = status;
    m_outcome.body.clear();
    m_reply->abort();
}

void ChatHttpTransfer::refuse(int code, const QString& message) {
    // Set before the abort, since finish() may run inside it. The first failure is kept, so a
    // timeout is not replaced by the cancellation error that the abort causes.
    if (!m_outcome.failure) m_outcome.failure = ChatHttpFailure::transport(code, message);
    m_reply->abort();
}

void ChatHttpTransfer::read() {
    if (m_outcome.failure || m_errorCut || m_over) return;
    m_silence->start();
    const QByteArray bytes = m_reply->readAll();
    m_received += bytes.size();
    const int status = this->status();
    // Counts the whole answer, streamed bytes already handed on included. An answer of exactly the
    // cap passes; one byte more ends it.
    if (m_received > capOf(status)) {
        overCap(status);
        return;
    }
    if (status != 200 || !m_limits.streams) {
        m_outcome.body += bytes;
        return;
    }
    bool ask = false;
    {
        QMutexLocker lock(&m_exchange->mutex);
        m_exchange->unread += bytes;
        // Only the first batch asks for a take; later bytes just join `unread` until the main
        // thread has emptied it and cleared the flag.
        ask = !std::exchange(m_exchange->takePosted, true);
    }
    if (ask) m_readable();
}

void ChatHttpTransfer::finish() {
    m_silence->stop();
    m_deadline->stop();
    m_watch->stop();
    // The last bytes may still sit in Qt's buffer. Reading them can break the cap and abort, and
    // if that runs finish() again inside this call, the check below keeps the outcome from going
    // out twice.
    if (!m_outcome.failure && m_reply->bytesAvailable() > 0) read();
    if (m_over) return;
    m_over = true;
    if (!m_outcome.failure && !m_errorCut) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && isHttpAnswer(m_reply->error())) {
            m_outcome.status = status.toInt();
        } else {
            m_outcome.failure = ChatHttpFailure::transport(m_reply->error(), m_reply->errorString());
        }
    }
    // This object is the reply's child and goes with it, but only once control is back in the
    // event loop, so the call below can still use the members.
    m_reply->deleteLater();
    m_finished(m_outcome);
}

}  // namespace vantle
