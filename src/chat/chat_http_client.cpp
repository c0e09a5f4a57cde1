#include "chat/chat_http_client.h"

#include "foundation/http_answer.h"
#include "foundation/pinned_session.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace vantle {

namespace {

// How much Qt may hold between two reads, so a reply past its cap is refused soon.
constexpr qint64 kReadChunkBytes = 64 * 1024;

ProviderError transportError(int code, const QString& message) {
    return ProviderError{QString::fromLatin1(ChatHttpClient::kTransportDomain), code, message};
}

const QString kTimedOut = QStringLiteral("The request timed out.");
const QString kTooLarge = QStringLiteral("The reply is larger than allowed.");

}  // namespace

ChatHttpClient::ChatHttpClient(Settings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_manager(new QNetworkAccessManager(this)) {}

ChatHttpClient::~ChatHttpClient() = default;

QSslConfiguration ChatHttpClient::defaultTlsConfiguration() { return PinnedSession::defaultTlsConfiguration(); }

bool ChatHttpClient::isLoopback(const QUrl& url) {
    const QString host = url.host();
    if (host == QLatin1String("localhost")) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

ChatHttpCall* ChatHttpClient::send(const Request& request, const QObject* context, BodyPart onBodyPart, Done done) {
    const bool plain = request.url.scheme() != QLatin1String("https");
    if (request.carriesKey && plain && !isLoopback(request.url)) {
        QPointer<const QObject> weak(context);
        QMetaObject::invokeMethod(
            this,
            [weak, done, host = request.url.host()] {
                if (weak) {
                    done(Outcome{
                        0,
                        {},
                        transportError(0, "Refused to send the key to " + host + " over an unencrypted connection.")});
                }
            },
            Qt::QueuedConnection);
        return nullptr;
    }

    QNetworkRequest wire(request.url);
    if (!plain) wire.setSslConfiguration(m_settings.tls);
    wire.setHeader(QNetworkRequest::UserAgentHeader, PinnedSession::userAgent());
    wire.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    wire.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Each request on a connection of its own: a stream cut short must not
    // leave a half-read connection for the next one.
    wire.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [name, value] : request.headers) wire.setRawHeader(name, value);

    QNetworkReply* reply = request.body.isEmpty() && request.method == "GET"
                               ? m_manager->get(wire)
                               : m_manager->sendCustomRequest(wire, request.method, request.body);
    reply->setReadBufferSize(kReadChunkBytes);
    return new ChatHttpCall(reply, m_settings.timeoutMs.value_or(request.timeoutMs), m_settings.maxReplyBytes, context,
                            std::move(onBodyPart), std::move(done));
}

ChatHttpCall::ChatHttpCall(QNetworkReply* reply, int timeoutMs, qint64 maxReplyBytes, const QObject* context,
                           ChatHttpClient::BodyPart onBodyPart, ChatHttpClient::Done done)
    : QObject(reply),
      m_reply(reply),
      m_silence(new QTimer(this)),
      m_maxReplyBytes(maxReplyBytes),
      m_context(context),
      m_onBodyPart(std::move(onBodyPart)),
      m_done(std::move(done)) {
    // The limit is the longest the server may keep silent, as a stream may
    // rightly take minutes while it keeps sending.
    m_silence->setSingleShot(true);
    m_silence->setInterval(timeoutMs);
    connect(m_silence, &QTimer::timeout, this, [this] { refuse(QNetworkReply::TimeoutError, kTimedOut); });
    m_silence->start();
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        refuse(QNetworkReply::SslHandshakeFailedError, errors.isEmpty()
                                                           ? QStringLiteral("The server's certificate was refused.")
                                                           : errors.first().errorString());
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_silence->start();
        bool known = false;
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > m_maxReplyBytes) refuse(0, kTooLarge);
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this] { m_silence->start(); });
    connect(reply, &QNetworkReply::readyRead, this, &ChatHttpCall::read);
    connect(reply, &QNetworkReply::finished, this, &ChatHttpCall::finish);
}

void ChatHttpCall::cancel() {
    // The callbacks stay until the call goes: cancel() may run inside one of them.
    m_cancelled = true;
    m_silence->stop();
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
}

void ChatHttpCall::refuse(int code, const QString& message) {
    if (!m_outcome.failure) m_outcome.failure = transportError(code, message);
    m_reply->abort();
}

void ChatHttpCall::read() {
    if (m_outcome.failure || m_cancelled) return;
    m_silence->start();
    const QByteArray bytes = m_reply->readAll();
    m_received += bytes.size();
    if (m_received > m_maxReplyBytes) {
        refuse(0, kTooLarge);
        return;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 200 && m_onBodyPart) {
        m_onBodyPart(bytes);
    } else {
        m_outcome.body += bytes;
    }
}

void ChatHttpCall::finish() {
    m_silence->stop();
    if (!m_outcome.failure && m_reply->bytesAvailable() > 0) read();
    // The last part ended the call (an end marker, an error event).
    if (m_cancelled) return;
    if (!m_outcome.failure) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && isHttpAnswer(m_reply->error())) {
            m_outcome.status = status.toInt();
        } else {
            m_outcome.failure = transportError(m_reply->error(), m_reply->errorString());
        }
    }
    m_reply->deleteLater();
    m_cancelled = true;
    if (m_context) m_done(m_outcome);
}

}  // namespace vantle
