#include "chat/chat_http_client.h"

#include "chat/chat_http_failure.h"
#include "chat/chat_http_transfer.h"
#include "chat/plain_http_reply.h"
#include "foundation/pinned_session.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vantle {

namespace {

// How much Qt may hold between two reads on the network thread.
constexpr qint64 kReadChunkBytes = 64 * 1024;

}  // namespace

ChatHttpClient::ChatHttpClient(Settings settings, QObject* parent) : QObject(parent), m_settings(std::move(settings)) {
    m_network.setObjectName(QStringLiteral("chat network"));
}

ChatHttpClient::~ChatHttpClient() {
    if (!m_manager) return;
    // The manager, its replies and their transfers go on their own thread.
    connect(&m_network, &QThread::finished, m_manager, &QObject::deleteLater);
    m_network.quit();
    m_network.wait();
}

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
                    done(Outcome{0,
                                 {},
                                 ChatHttpFailure::transport(
                                     0, "Refused to send the key to " + host + " over an unencrypted connection.")});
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
    // Nor is a connection kept for later: one still being set up when its
    // request ended (a deadline during a stalled handshake) would stay open
    // in Qt's cache for two minutes.
    wire.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
    for (const auto& [name, value] : request.headers) wire.setRawHeader(name, value);

    if (!m_manager) {
        m_manager = new QNetworkAccessManager;
        m_manager->moveToThread(&m_network);
        m_network.start();
    }
    const ChatHttpTransfer::Limits limits{
        m_settings.timeoutMs.value_or(request.timeoutMs),
        request.deadlineMs ? m_settings.deadlineMs.value_or(*request.deadlineMs) : std::optional<int>(),
        std::min(request.maxReplyBytes.value_or(m_settings.maxReplyBytes), m_settings.maxReplyBytes),
        m_settings.maxErrorReplyBytes, bool(onBodyPart)};
    auto exchange = std::make_shared<ChatHttpExchange>();
    auto* call = new ChatHttpCall(exchange, m_manager, context, std::move(onBodyPart), std::move(done), this);
    exchange->call = call;
    // Both run on the network thread and ask the main thread to act.
    ChatHttpTransfer::Readable readable = [this, exchange] {
        QMetaObject::invokeMethod(
            this,
            [exchange] {
                if (exchange->call) exchange->call->takeUnread();
            },
            Qt::QueuedConnection);
    };
    ChatHttpTransfer::Finished finished = [this, exchange](const Outcome& outcome) {
        QMetaObject::invokeMethod(
            this,
            [exchange, outcome] {
                if (exchange->call) exchange->call->finish(outcome);
            },
            Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(
        m_manager,
        [manager = m_manager, wire, method = request.method, body = request.body, limits, exchange, readable,
         finished] {
            if (exchange->cancelled) return;
            QNetworkReply* reply = nullptr;
            if (wire.url().scheme() == QLatin1String("http")) {
                // Qt's own would keep reading a cut stream (a local server's).
                reply = new PlainHttpReply(wire, method, body, manager);
            } else if (body.isEmpty() && method == "GET") {
                reply = manager->get(wire);
            } else {
                reply = manager->sendCustomRequest(wire, method, body);
            }
            reply->setReadBufferSize(kReadChunkBytes);
            exchange->transfer = new ChatHttpTransfer(reply, limits, exchange, readable, finished);
        },
        Qt::QueuedConnection);
    return call;
}

}  // namespace vantle
