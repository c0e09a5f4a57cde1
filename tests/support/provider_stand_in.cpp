/*
 * Serves scripted HTTP replies on a loopback port and records the requests it receives. Each
 * accepted socket collects bytes until a request is complete; the handler then picks a Reply,
 * whose head is written at once and whose parts are left to a ReplyWriter. The writer paces itself
 * with timers and stops at the parts in `waitBefore` until resume() runs the callbacks kept in
 * m_waiting. Sockets and timers need the event loop of the server's thread, so a test must keep it
 * running. The static functions build replies in each wire format and check recorded requests
 * against it.
 */
#include "support/provider_stand_in.h"

#include "support/compact_json.h"
#include "support/http_request_reader.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace vantle::test {

// The socket is the parent, so the writer and its pending timer go when the socket does, and
// m_socket stays valid for the writer's whole life.
ReplyWriter::ReplyWriter(QTcpSocket* socket, ProviderStandIn::Reply reply)
    : QObject(socket), m_socket(socket), m_reply(std::move(reply)) {}

// Does one action per call and sets a timer for the next. With parts {a, b} and waitBefore {1}:
// the first call writes a, the second announces the wait, the one from resume() writes b, and the
// last ends the reply.
void ReplyWriter::step() {
    using End = ProviderStandIn::Reply::End;
    // m_waitedAt marks the stop already made; without it the call from resume() would wait at the
    // same part again. An index equal to the number of parts waits before the ending.
    if (m_reply.waitBefore.contains(m_next) && m_waitedAt != m_next) {
        m_waitedAt = m_next;
        Q_EMIT waiting();
        return;
    }
    // m_next stays past the last part here, so each timer leads back to this branch until the
    // socket goes.
    const bool trickles = m_next >= m_reply.parts.size() && m_reply.end == End::trickle;
    if (m_next < m_reply.parts.size() || trickles) {
        const QByteArray part = trickles ? QByteArray(":") : m_reply.parts[m_next++];
        if (m_reply.chunked) {
            // The size is in hexadecimal: 26 bytes go out under "1a". A chunk of size 0 means the
            // end of the body, so the parts of a chunked reply must not be empty.
            m_socket->write(QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n");
        } else {
            m_socket->write(part);
        }
        m_socket->flush();
        QTimer::singleShot(m_reply.pauseMs, this, &ReplyWriter::step);
        return;
    }
    switch (m_reply.end) {
    case End::close:
        if (m_reply.chunked) m_socket->write("0\r\n\r\n");
        // Closes only after the buffered bytes are written, whereas abort() below drops what is
        // still unsent.
        m_socket->disconnectFromHost();
        break;
    case End::cut: m_socket->abort(); break;
    case End::hold:
    case End::trickle: break;
    }
}

QJsonObject ProviderStandIn::Request::json() const { return QJsonDocument::fromJson(body).object(); }

ProviderStandIn::ProviderStandIn(std::optional<TestCertificateAuthority::Identity> identity) {
    if (identity) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(identity->certificate);
        tls.setPrivateKey(identity->key);
        // The client is not asked for a certificate of its own.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_tls = tls;
    }
    listen(QHostAddress::LocalHost);
}

// Listening stops first, so no connection joins while the others are aborted. Aborting here runs
// the disconnected handlers while the members they change still exist; they use deleteLater(), so
// the pointers in the list stay valid through the loop.
ProviderStandIn::~ProviderStandIn() {
    close();
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) socket->abort();
}

QUrl ProviderStandIn::base() const {
    QUrl url;
    url.setScheme(m_tls ? "https" : "http");
    url.setHost(m_tls ? "localhost" : "127.0.0.1");
    url.setPort(serverPort());
    return url;
}

void ProviderStandIn::incomingConnection(qintptr descriptor) {
    QTcpSocket* socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Counted only once the socket has taken the descriptor, so that each count here is matched by
    // one disconnect and openConnections() comes out right.
    ++m_accepted;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        ++m_closed;
        m_pending.remove(socket);
        socket->deleteLater();
    });
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        tls->setSslConfiguration(*m_tls);
        tls->startServerEncryption();
    }
}

// Runs for each arrival of bytes and returns until they make up a whole request. `buffer` refers
// into m_pending and must not be used after the remove. The request is recorded before the handler
// runs, so the handler finds it in requests() too.
void ProviderStandIn::readRequest(QTcpSocket* socket) {
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    const std::optional<HttpRequestParts> parts = readHttpRequest(buffer);
    if (!parts) return;
    const Request request{parts->method, parts->target, parts->headers, parts->body};
    m_pending.remove(socket);
    m_requests.append(request);
    const Reply reply = m_handler ? m_handler(request) : html("<h1>Not Found</h1>", 404);
    if (reply.answers) answer(socket, reply);
}

void ProviderStandIn::answer(QTcpSocket* socket, const Reply& reply) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    // The framing decides how a client notices the end. Parts of 2 and 3 bytes announce a length
    // of 5, but 6 when the reply is to be cut, so the client knows that a byte is missing. A cut
    // chunked reply lacks the closing zero chunk instead.
    if (reply.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else if (reply.end != Reply::End::cut) {
        qsizetype length = 0;
        for (const QByteArray& part : reply.parts) length += part.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    } else {
        // Cut short of a length it promised.
        qsizetype length = 1;
        for (const QByteArray& part : reply.parts) length += part.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    auto* writer = new ReplyWriter(socket, reply);
    // Connected before the first step(), which may already announce a wait. The client may leave
    // before resume(), taking the writer with the socket; the QPointer is then null and the
    // callback does nothing, though waiting() still counts it.
    connect(writer, &ReplyWriter::waiting, this, [this, writer = QPointer<ReplyWriter>(writer)] {
        m_waiting.append([writer] {
            if (writer) writer->step();
        });
    });
    writer->step();
}

// Lets each waiting reply pass one stop; a later stop needs another call. A call made before a
// reply has reached its stop does not affect it, so check waiting() first.
void ProviderStandIn::resume() {
    const QList<std::function<void()>> waiting = std::move(m_waiting);
    m_waiting.clear();
    for (const auto& go : waiting) go();
}

ProviderStandIn::Reply ProviderStandIn::json(const QByteArray& body, int status) {
    return Reply{.status = status, .headers = {{"Content-Type", "application/json"}}, .parts = {body}};
}

ProviderStandIn::Reply ProviderStandIn::html(const QByteArray& body, int status) {
    return Reply{.status = status, .headers = {{"Content-Type", "text/html; charset=utf-8"}}, .parts = {body}};
}

// The OpenAI format is answered as an event stream, matching the "stream": true that problems()
// demands of its requests; the other formats get one JSON body.
ProviderStandIn::Reply ProviderStandIn::whole(Wire wire, const QString& text) {
    switch (wire) {
    case Wire::gemini:
        return json(compact(
            {{"candidates",
              QJsonArray{QJsonObject{
                  {"content", QJsonObject{{"role", "model"}, {"parts", QJsonArray{QJsonObject{{"text", text}}}}}},
                  {"finishReason", "STOP"}}}}}));
    case Wire::anthropic:
        return json(compact({{"id", "msg_01"},
                             {"type", "message"},
                             {"role", "assistant"},
                             {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}},
                             {"stop_reason", "end_turn"}}));
    case Wire::ollama:
        return json(compact({{"model", "llama3.2"},
                             {"message", QJsonObject{{"role", "assistant"}, {"content", text}}},
                             {"done", true}}));
    case Wire::openAi: break;
    }
    return stream(delta(text) + "data: [DONE]\n\n");
}

ProviderStandIn::Reply ProviderStandIn::floodedError(int status, qsizetype length, bool chunked) {
    constexpr qsizetype kPiece = 64 * 1024;
    const QByteArray body = R"({"error":{"message":")" + QByteArray(length, 'P') + R"("}})";
    Reply reply = json({}, status);
    // json() adds one empty part, which as a chunk would end the body before it began.
    reply.parts.clear();
    for (qsizetype at = 0; at < body.size(); at += kPiece) reply.parts.append(body.mid(at, kPiece));
    reply.chunked = chunked;
    reply.pauseMs = 0;
    // The JSON around the letters adds 24 bytes: a length of 200000 makes 200024 bytes in 4
    // pieces, so the wait is before index 3 when chunked and before index 1 otherwise.
    if (reply.parts.size() > 1) reply.waitBefore = {chunked ? reply.parts.size() - 1 : 1};
    return reply;
}

// With no parts, the first step already writes ":". Chunked, because a body without end has no
// length to announce.
ProviderStandIn::Reply ProviderStandIn::trickle(int pauseMs) {
    return Reply{.headers = {{"Content-Type", "application/json"}},
                 .end = Reply::End::trickle,
                 .chunked = true,
                 .pauseMs = pauseMs};
}

ProviderStandIn::Reply ProviderStandIn::error(Wire wire, int status, const QString& message) {
    switch (wire) {
    case Wire::gemini:
        return json(
            compact({{"error", QJsonObject{{"code", status}, {"message", message}, {"status", "INVALID_ARGUMENT"}}}}),
            status);
    case Wire::anthropic:
        return json(compact({{"type", "error"},
                             {"error", QJsonObject{{"type", "invalid_request_error"}, {"message", message}}}}),
                    status);
    case Wire::ollama: return json(compact({{"error", message}}), status);
    case Wire::openAi: break;
    }
    return json(
        compact(
            {{"error", QJsonObject{{"message", message}, {"type", "invalid_request_error"}, {"code", QJsonValue()}}}}),
        status);
}

// Cuts {3, 7} of 10 bytes give pieces of 3, 4 and 3. The offsets must rise and lie inside the
// stream, or a piece comes out empty or wrong; they may split a line or a UTF-8 character.
ProviderStandIn::Reply ProviderStandIn::stream(const QByteArray& events, const QList<qsizetype>& cuts) {
    Reply reply{.headers = {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}}, .chunked = true};
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        reply.parts.append(events.mid(from, cut - from));
        from = cut;
    }
    reply.parts.append(events.mid(from));
    return reply;
}

QByteArray ProviderStandIn::delta(const QString& content) {
    const QJsonObject choice{
        {"index", 0}, {"delta", QJsonObject{{"content", content}}}, {"finish_reason", QJsonValue()}};
    return "data: " +
           compact({{"id", "chatcmpl-1"}, {"object", "chat.completion.chunk"}, {"choices", QJsonArray{choice}}}) +
           "\n\n";
}

// Collects every mismatch instead of stopping at the first, so one failure shows all that is
// wrong.
QStringList ProviderStandIn::problems(Wire wire, const Request& request, const Expected& expected) {
    QStringList found;
    auto expect = [&found](bool holds, const QString& what) {
        if (!holds) found.append(what);
    };
    expect(request.method == "POST", "method " + request.method);
    expect(request.path == expected.path, "path " + request.path);
    expect(request.headers.value("content-type") == "application/json",
           "content-type " + request.headers.value("content-type"));
    // A header that does not belong to this wire is expected to be empty, which is also what
    // value() gives for a missing one. A key sent under another provider's header is thus
    // reported, as is any key when none is expected.
    const QMap<QByteArray, QByteArray> keyHeaders{
        {"authorization", expected.key && wire == Wire::openAi ? "Bearer " + *expected.key : QByteArray()},
        {"x-goog-api-key", expected.key && wire == Wire::gemini ? *expected.key : QByteArray()},
        {"x-api-key", expected.key && wire == Wire::anthropic ? *expected.key : QByteArray()},
    };
    for (auto it = keyHeaders.constBegin(); it != keyHeaders.constEnd(); ++it) {
        expect(request.headers.value(it.key()) == it.value(),
               "header " + it.key() + ": " + request.headers.value(it.key()));
    }
    if (wire == Wire::anthropic) {
        expect(request.headers.value("anthropic-version") == "2023-06-01", "no anthropic-version");
    }
    for (auto it = expected.extraHeaders.constBegin(); it != expected.extraHeaders.constEnd(); ++it) {
        expect(request.headers.value(it.key().toLower()) == it.value(), "header " + it.key());
    }

    QJsonParseError parse{};
    // A body that does not parse gives an empty object, so the checks below still run and report
    // their own mismatches.
    const QJsonObject body = QJsonDocument::fromJson(request.body, &parse).object();
    expect(parse.error == QJsonParseError::NoError, "body is no JSON");
    if (!expected.model.isEmpty())
        expect(body.value("model").toString() == expected.model, "model " + body.value("model").toString());
    const QString list = wire == Wire::gemini ? "contents" : "messages";
    QList<QPair<QString, QString>> sent;
    for (const QJsonValue& entry : body.value(list).toArray()) {
        const QJsonObject message = entry.toObject();
        const QString text = wire == Wire::gemini
                                 ? message.value("parts").toArray().first().toObject().value("text").toString()
                                 : message.value("content").toString();
        sent.append({message.value("role").toString(), text});
    }
    // Compares roles, texts, order and count together; an extra or missing message fails as a
    // changed one does.
    expect(sent == expected.messages, "messages " + QString::fromUtf8(compact({{list, body.value(list)}})));
    // Compared as JSON values, so a missing field or the string "true" does not pass for the
    // boolean.
    switch (wire) {
    case Wire::openAi: expect(body.value("stream") == QJsonValue(true), "stream is not true"); break;
    case Wire::ollama: expect(body.value("stream") == QJsonValue(false), "stream is not false"); break;
    case Wire::anthropic: expect(body.value("max_tokens") == QJsonValue(1024), "max_tokens"); break;
    case Wire::gemini: break;
    }
    return found;
}

}  // namespace vantle::test
