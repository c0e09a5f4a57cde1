#pragma once

#include "support/test_certificate_authority.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslConfiguration>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpSocket;

namespace vantle::test {

// A loopback server standing in for an AI provider: HTTPS under a test
// authority for the cloud providers, plain HTTP for the local servers. It
// reads HTTP/1.1 requests (one per connection), checks them against the
// provider's wire format, and answers as the provider would: whole, as an
// event stream written in pieces, or not at all.
class ProviderStandIn : public QTcpServer {
    Q_OBJECT
public:
    // The request and reply formats.
    enum class Wire { openAi, gemini, anthropic, ollama };

    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
        QJsonObject json() const;
    };
    struct Reply {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Written one at a time, each after the one before went out.
        QList<QByteArray> parts;
        // How the reply ends: the connection closed after the last part, cut
        // without the end of the body, held open and silent, or held open
        // with one byte (":") every `pauseMs`, without end.
        enum class End { close, cut, hold, trickle };
        End end = End::close;
        bool answers = true;   // false: read the request, then say nothing
        bool chunked = false;  // the body in chunks of the transfer coding, as streams come
        int pauseMs = 2;       // between two parts
        // The parts before which the reply waits for resume().
        QList<qsizetype> waitBefore;
    };
    using Handler = std::function<Reply(const Request&)>;

    // HTTPS with `identity`, else plain HTTP.
    explicit ProviderStandIn(std::optional<TestCertificateAuthority::Identity> identity = std::nullopt);
    ~ProviderStandIn() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // The server's base address: https://localhost:port or http://127.0.0.1:port.
    QUrl base() const;
    const QList<Request>& requests() const { return m_requests; }
    // For a long run that reads each request as it comes: those seen so far
    // (tens of MB each) are let go.
    void forgetRequests() { m_requests.clear(); }
    // Replies waiting before a part go on.
    void resume();
    int waiting() const { return static_cast<int>(m_waiting.size()); }
    // Connections the client has closed (or cut) so far.
    int closedConnections() const { return m_closed; }
    // Connections the client holds open now.
    int openConnections() const { return m_accepted - m_closed; }

    // What the provider answers.
    static Reply json(const QByteArray& body, int status = 200);
    static Reply html(const QByteArray& body, int status);
    static Reply whole(Wire wire, const QString& text);
    static Reply error(Wire wire, int status, const QString& message);
    // An OpenAI-style error whose message is `length` letters "P", written in
    // pieces of 64 KiB, chunked or under its whole length. A body of more
    // than one piece waits for resume() (announced: before its second piece,
    // so only its length can end it; chunked: before its last), so the reply
    // ends only where the client cuts it.
    static Reply floodedError(int status, qsizetype length, bool chunked);
    // A head of 200, then one byte every `pauseMs`, without end: under any
    // silence limit longer than that.
    static Reply trickle(int pauseMs);
    // An event stream of `events` (whole lines, their ends included), cut
    // into pieces after the given byte offsets of the joined stream.
    static Reply stream(const QByteArray& events, const QList<qsizetype>& cuts = {});
    // One event of an OpenAI-style stream carrying `content`.
    static QByteArray delta(const QString& content);

    // What a chat request must look like: where it goes and what it carries.
    struct Expected {
        QByteArray path;
        std::optional<QByteArray> key;  // none: no key header at all
        QString model;                  // empty where the model is in the path
        // The transcript as the provider should receive it: role, text.
        QList<QPair<QString, QString>> messages;
        QMap<QByteArray, QByteArray> extraHeaders;
    };
    // Everything in `request` that a provider of `wire` would reject; empty
    // when it is right.
    static QStringList problems(Wire wire, const Request& request, const Expected& expected);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Reply& reply);

    std::optional<QSslConfiguration> m_tls;
    Handler m_handler;
    QList<Request> m_requests;
    QMap<QTcpSocket*, QByteArray> m_pending;
    QList<std::function<void()>> m_waiting;
    int m_accepted = 0;
    int m_closed = 0;
};

// Writes one reply, part by part, on its connection (and goes with it).
class ReplyWriter : public QObject {
    Q_OBJECT
public:
    ReplyWriter(QTcpSocket* socket, ProviderStandIn::Reply reply);
    void step();

Q_SIGNALS:
    void waiting();

private:
    QTcpSocket* m_socket;
    ProviderStandIn::Reply m_reply;
    qsizetype m_next = 0;
    qsizetype m_waitedAt = -1;
};

}  // namespace vantle::test
