#include "foundation/pinned_session.h"

#include "foundation/build_channel.h"
#include "foundation/http_answer.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace vantle {

namespace {

// How much of a body Qt may hold for us between two reads, so a large body is
// refused after at most this much past its limit.
constexpr qint64 kReadChunkBytes = 64 * 1024;

// What one request gathered so far.
struct Transfer {
    PinnedSession::Failure failure = PinnedSession::Failure::none;
    QString errorText;
    QByteArray body;
};

const QString kTooLarge = QStringLiteral("The answer is larger than allowed.");
const QString kHostRefused = QStringLiteral("The host is not on the allow-list.");

}  // namespace

PinnedSession& PinnedSession::shared() {
    // Kept for the life of the process, on the main thread.
    static PinnedSession* instance = [] {
        auto* session = new PinnedSession(defaultAllowedHosts());
        if (auto* app = QCoreApplication::instance()) session->moveToThread(app->thread());
        return session;
    }();
    return *instance;
}

PinnedSession::PinnedSession(QSet<QString> allowedHosts, QSslConfiguration tls, QObject* parent)
    : QObject(parent),
      m_allowedHosts(std::move(allowedHosts)),
      m_tls(std::move(tls)),
      m_manager(new QNetworkAccessManager(this)) {}

PinnedSession::~PinnedSession() = default;

QSet<QString> PinnedSession::defaultAllowedHosts() {
    return {
        QStringLiteral("vantle.app"),
        QStringLiteral("www.vantle.app"),
        QStringLiteral("vantle.github.io"),
        QStringLiteral("api.coingecko.com"),
        QStringLiteral("ipapi.co"),
        QStringLiteral("api.open-meteo.com"),
    };
}

QSslConfiguration PinnedSession::defaultTlsConfiguration() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return tls;
}

QString PinnedSession::userAgent() { return QStringLiteral("kElvas/") + BuildChannel::appVersion(); }

bool PinnedSession::isAllowed(const QUrl& url) const {
    return url.isValid() && url.scheme() == QLatin1String("https") && m_allowedHosts.contains(url.host());
}

void PinnedSession::get(const QUrl& url, const QObject* receiver, std::function<void(const Response&)> done) {
    get(url, receiver, std::move(done), Limits{});
}

void PinnedSession::get(const QUrl& url, const QObject* receiver, std::function<void(const Response&)> done,
                        Limits limits) {
    QPointer<const QObject> weakReceiver(receiver);
    auto deliver = [weakReceiver, done = std::move(done)](const Response& response) {
        if (weakReceiver) done(response);
    };
    if (!isAllowed(url)) {
        QMetaObject::invokeMethod(
            this, [deliver] { deliver(Response{Failure::cancelled, 0, std::nullopt, kHostRefused}); },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(url);
    request.setSslConfiguration(m_tls);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    QNetworkReply* reply = m_manager->get(request);
    reply->setReadBufferSize(kReadChunkBytes);
    auto transfer = std::make_shared<Transfer>();
    // Every refusal records why, then aborts; the abort finishes the reply.
    auto refuse = [reply, transfer](Failure why, const QString& text) {
        if (transfer->failure == Failure::none) {
            transfer->failure = why;
            transfer->errorText = text;
        }
        reply->abort();
    };

    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [refuse] {
        refuse(Failure::timedOut, QStringLiteral("The request timed out."));
    });
    deadline->start(limits.timeoutMs);

    connect(reply, &QNetworkReply::redirected, reply, [this, reply, refuse](const QUrl& target) {
        if (isAllowed(target)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            refuse(Failure::cancelled, QStringLiteral("Redirected to a host that is not on the allow-list."));
        }
    });
    // Certificates are never excused: a chain the trust store does not accept
    // cancels the request.
    connect(reply, &QNetworkReply::sslErrors, reply, [refuse](const QList<QSslError>& errors) {
        refuse(Failure::cancelled, errors.isEmpty() ? QStringLiteral("The server's certificate was refused.")
                                                    : errors.first().errorString());
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuse, limits] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > limits.maxBodyBytes) refuse(Failure::tooLarge, kTooLarge);
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, refuse, limits] {
        transfer->body += reply->readAll();
        if (transfer->body.size() > limits.maxBodyBytes) refuse(Failure::tooLarge, kTooLarge);
    });
    connect(reply, &QNetworkReply::finished, this, [reply, transfer, limits, deliver] {
        reply->deleteLater();
        Response response;
        response.failure = transfer->failure;
        response.errorText = transfer->errorText;
        if (response.failure == Failure::none) {
            transfer->body += reply->readAll();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (transfer->body.size() > limits.maxBodyBytes) {
                response.failure = Failure::tooLarge;
                response.errorText = kTooLarge;
            } else if (status.isValid() && isHttpAnswer(reply->error())) {
                response.httpStatus = status.toInt();
                response.body = std::move(transfer->body);
            } else {
                response.failure = reply->error() == QNetworkReply::OperationCanceledError ? Failure::cancelled
                                                                                            : Failure::network;
                response.errorText = reply->errorString();
            }
        }
        deliver(response);
    });
}

}  // namespace vantle
