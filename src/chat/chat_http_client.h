#pragma once

#include "chat/provider_error.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace vantle {

class ChatHttpCall;

// The chat's one HTTP client, apart from the pinned session of the update
// host: TLS 1.2 or later verified against the system's trust store, no cache,
// no redirects followed, each request's own time limit (the longest a reply
// may keep silent), a cap on what a reply may send, and no key over plain
// HTTP unless to this machine. Used on the main thread.
class ChatHttpClient : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method = "GET";
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int timeoutMs = 60'000;
        // The headers hold a key: refused over plain HTTP to another machine.
        bool carriesKey = false;
    };
    // How one request ended: an HTTP answer (its status and, unless it was
    // streamed out, its body) or a failure below HTTP.
    struct Outcome {
        int status = 0;
        QByteArray body;
        std::optional<ProviderError> failure;
    };
    struct Settings {
        QSslConfiguration tls = defaultTlsConfiguration();
        // Replaces every request's time limit (tests of silent servers).
        std::optional<int> timeoutMs;
        qint64 maxReplyBytes = 16LL * 1024 * 1024;
    };
    // Bytes of a 200 answer as they arrive.
    using BodyPart = std::function<void(const QByteArray&)>;
    using Done = std::function<void(const Outcome&)>;

    static constexpr const char* kTransportDomain = "Network";

    explicit ChatHttpClient(Settings settings, QObject* parent = nullptr);
    ~ChatHttpClient() override;

    static QSslConfiguration defaultTlsConfiguration();
    static bool isLoopback(const QUrl& url);

    // Sends the request. With `onBodyPart`, the body of a 200 answer goes to it
    // as it arrives and the outcome's body stays empty; other answers are
    // gathered whole. `done` runs once, later, unless `context` is gone or the
    // call was cancelled.
    ChatHttpCall* send(const Request& request, const QObject* context, BodyPart onBodyPart, Done done);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    QNetworkAccessManager* m_manager;
};

// One request under way.
class ChatHttpCall : public QObject {
    Q_OBJECT
public:
    // Ends the request now; its `done` does not run.
    void cancel();

private:
    friend class ChatHttpClient;
    ChatHttpCall(QNetworkReply* reply, int timeoutMs, qint64 maxReplyBytes, const QObject* context,
                 ChatHttpClient::BodyPart onBodyPart, ChatHttpClient::Done done);
    void refuse(int code, const QString& message);
    void read();
    void finish();

    QNetworkReply* m_reply;
    QTimer* m_silence;
    const qint64 m_maxReplyBytes;
    QPointer<const QObject> m_context;
    ChatHttpClient::BodyPart m_onBodyPart;
    ChatHttpClient::Done m_done;
    ChatHttpClient::Outcome m_outcome;
    qint64 m_received = 0;
    bool m_cancelled = false;
};

}  // namespace vantle
