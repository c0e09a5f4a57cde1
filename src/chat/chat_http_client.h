#pragma once

#include "chat/chat_http_call.h"
#include "chat/chat_http_outcome.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QThread>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

namespace vantle {

// The chat's one HTTP client, apart from the pinned session of the update
// host: TLS 1.2 or later verified against the system's trust store, no cache,
// no redirects followed, each request's own time limit (the longest a reply
// may keep silent), a cap on what a reply may send, and no key over plain
// HTTP unless to this machine; an error answer has a far smaller cap than a
// reply. Used on the main thread; the answers are read
// on a network thread of its own, where the cap holds whatever the main
// thread is busy with.
class ChatHttpClient : public QObject {
    Q_OBJECT
public:
    // A connection test, a model list, an account request: one small answer.
    // At least the longest silence limit among them (45 s), so that limit
    // still ends a server that stops.
    static constexpr int kDeadlineMs = 60'000;
    struct Request {
        QByteArray method = "GET";
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int timeoutMs = 60'000;
        // The longest the whole request may take, however it keeps trickling
        // in; none for a reply, which the chat bounds by its own deadline.
        std::optional<int> deadlineMs = kDeadlineMs;
        // The headers hold a key: refused over plain HTTP to another machine.
        bool carriesKey = false;
        // The most a successful answer may send; none: the client's cap, never more.
        std::optional<qint64> maxReplyBytes;
    };
    using Outcome = ChatHttpOutcome;
    struct Settings {
        QSslConfiguration tls = defaultTlsConfiguration();
        // Replaces every request's time limit (tests of silent servers).
        std::optional<int> timeoutMs;
        // Replaces the deadline of every request that has one (tests of trickling servers).
        std::optional<int> deadlineMs;
        qint64 maxReplyBytes = 16LL * 1024 * 1024;
        // An error answer (300 or more) says what went wrong in a line or two
        // (a provider's JSON error is well under 4 KiB): past this it is cut
        // off on the network thread and keeps only its status.
        qint64 maxErrorReplyBytes = 64 * 1024;
    };
    using BodyPart = ChatHttpCall::BodyPart;
    using Done = ChatHttpCall::Done;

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
    QThread m_network;
    // Lives on the network thread from the first request on.
    QNetworkAccessManager* m_manager = nullptr;
};

}  // namespace vantle
