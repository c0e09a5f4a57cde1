#include "foundation/pinned_session.h"

#include "foundation/build_channel.h"
#include "foundation/certificate_refusal.h"
#include "foundation/http_answer.h"
#include "platform/own_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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
    qint64 received = 0;
};

const QString kTooLarge = QStringLiteral("The answer is larger than allowed.");
const QString kStalled = QStringLiteral("The transfer stalled.");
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
        QStringLiteral("vantle.app"),        QStringLiteral("www.vantle.app"), QStringLiteral("vantle.github.io"),
        QStringLiteral("api.coingecko.com"), QStringLiteral("ipapi.co"),       QStringLiteral("api.open-meteo.com"),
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
    send(url, receiver, nullptr, std::move(done), limits, Body::decoded);
}

void PinnedSession::download(const QUrl& url, const QString& path, const QObject* receiver,
                             std::function<void(qint64, qint64)> progress, std::function<void(const Response&)> done,
                             Limits limits) {
    // Whole or not at all: the file takes its place once every byte came, so
    // a cut or refused transfer leaves what was there and no part of a file.
    auto finish = [path, done = std::move(done)](const Response& response) {
        Response result = response;
        result.body.reset();
        if (result.failure == Failure::none) {
            const platform::OwnFile::Written written = platform::OwnFile::write(
                path, response.body.value_or(QByteArray()), 0600, platform::OwnFile::Sync::no);
            if (!written) {
                result.failure = Failure::network;
                result.errorText = written.problem;
            }
        }
        done(result);
    };
    send(url, receiver, std::move(progress), std::move(finish), limits, Body::asSent);
}

void PinnedSession::send(const QUrl& url, const QObject* receiver, std::function<void(qint64, qint64)> progress,
                         std::function<void(const Response&)> done, Limits limits, Body body) {
    QPointer<const QObject> weakReceiver(receiver);
    auto deliver = [weakReceiver, done = std::move(done)](const Response& response) {
        if (weakReceiver) done(response);
    };
    if (!isAllowed(url)) {
        QMetaObject::invokeMethod(
            this,
            [deliver] {
                deliver(Response{Failure::cancelled, 0, std::nullopt, kHostRefused});
            },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(url);
    request.setSslConfiguration(m_tls);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // A file is kept as the server sent it: asked for as it is, Qt leaves it
    // undecoded, so a small encoded body cannot grow into a large one.
    if (body == Body::asSent) request.setRawHeader("Accept-Encoding", "identity");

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
    connect(deadline, &QTimer::timeout, reply,
            [refuse] { refuse(Failure::timedOut, QStringLiteral("The request timed out.")); });
    deadline->start(limits.timeoutMs);
    if (limits.stallMs > 0) {
        auto* stall = new QTimer(reply);
        auto window = std::make_shared<QElapsedTimer>();
        window->start();
        connect(stall, &QTimer::timeout, reply, [refuse, transfer, limits, window, before = qint64(0)]() mutable {
            // A tick that comes late means this thread was busy and could not
            // read: that window says nothing of the server, so it is not judged.
            const bool late = window->restart() > limits.stallMs + limits.stallMs / 10 + 250;
            if (!late && transfer->received - before < limits.stallBytes) return refuse(Failure::timedOut, kStalled);
            before = transfer->received;
        });
        stall->start(limits.stallMs);
    }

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
        refuse(Failure::cancelled, CertificateRefusal::reason(errors));
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuse, limits] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > limits.maxBodyBytes) refuse(Failure::tooLarge, kTooLarge);
    });
    // Takes what arrived; false when the body went past its limit.
    auto take = [reply, transfer, limits, refuse] {
        const QByteArray piece = reply->readAll();
        transfer->received += piece.size();
        if (transfer->received > limits.maxBodyBytes) {
            refuse(Failure::tooLarge, kTooLarge);
            return false;
        }
        transfer->body += piece;
        return true;
    };
    connect(reply, &QNetworkReply::readyRead, reply, [take] { take(); });
    if (progress) {
        connect(reply, &QNetworkReply::downloadProgress, reply,
                [progress](qint64 received, qint64 total) { progress(received, total); });
    }
    connect(reply, &QNetworkReply::finished, this, [reply, transfer, deliver, take] {
        reply->deleteLater();
        Response response;
        response.failure = transfer->failure;
        response.errorText = transfer->errorText;
        if (response.failure == Failure::none) {
            const bool taken = take();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!taken) {
                response.failure = transfer->failure;
                response.errorText = transfer->errorText;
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
