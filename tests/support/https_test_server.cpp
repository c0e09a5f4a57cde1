/*
 * Serves scripted HTTP/1.1 responses over TLS on loopback and records what was asked. Each
 * accepted descriptor becomes a QSslSocket owned by the server; its decrypted bytes gather in
 * m_pending until they form a whole request, which is logged, passed to the handler and answered
 * before the connection closes. It all runs on signals in the server's own thread, so a test has
 * to keep that event loop turning.
 */
#include "support/https_test_server.h"

#include "support/http_request_reader.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTimer>

namespace vantle::test {

HttpsTestServer::Response HttpsTestServer::Response::json(const QByteArray& body, int status) {
    return Response{status, {{"Content-Type", "application/json; charset=utf-8"}}, body};
}

HttpsTestServer::Response HttpsTestServer::Response::html(const QByteArray& body, int status) {
    return Response{status, {{"Content-Type", "text/html; charset=utf-8"}}, body};
}

HttpsTestServer::Response HttpsTestServer::Response::redirect(const QUrl& location) {
    return Response{302, {{"Location", location.toEncoded()}}, {}};
}

HttpsTestServer::Response HttpsTestServer::Response::silent() {
    Response response;
    response.answers = false;
    return response;
}

HttpsTestServer::HttpsTestServer(const TestCertificateAuthority::Identity& identity, Protocol protocol)
    : m_tls(QSslConfiguration::defaultConfiguration()) {
    m_tls.setLocalCertificate(identity.certificate);
    m_tls.setPrivateKey(identity.key);
    m_tls.setPeerVerifyMode(QSslSocket::VerifyNone);  // no client certificates
    if (protocol == Protocol::legacyOnly) {
        // OpenSSL 3 allows TLS 1.0 and 1.1 only at security level 0.
        m_tls.setProtocol(QSsl::AnyProtocol);
        m_tls.setBackendConfigurationOption("MinProtocol", "TLSv1");
        m_tls.setBackendConfigurationOption("MaxProtocol", "TLSv1.1");
        m_tls.setBackendConfigurationOption("CipherString", "DEFAULT:@SECLEVEL=0");
    }
    // No port is named, so the system picks a free one; url() reads it back through serverPort().
    listen(QHostAddress::LocalHost);
}

HttpsTestServer::~HttpsTestServer() {
    close();
    // abort() can run the drop handler at once, which needs m_pending, so this happens while the
    // members still exist. The handler only schedules deletion, so the list stays valid during the
    // loop.
    for (QSslSocket* socket : findChildren<QSslSocket*>()) socket->abort();
}

QUrl HttpsTestServer::url(const QString& path, const QString& host) const {
    QUrl url;
    url.setScheme("https");
    url.setHost(host);
    url.setPort(serverPort());
    const qsizetype query = path.indexOf('?');
    // setPath() would encode a '?' as part of the path, so "/a?b=1" is split into the path "/a"
    // and the query "b=1".
    url.setPath(query < 0 ? path : path.left(query));
    if (query >= 0) url.setQuery(path.mid(query + 1));
    return url;
}

void HttpsTestServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    ++m_connections;
    socket->setSslConfiguration(m_tls);
    connect(socket, &QSslSocket::encrypted, this, [this] { ++m_handshakes; });
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readRequest(socket); });
    // A refused handshake or a peer that hangs up ends the connection too.
    auto drop = [this, socket] {
        // One broken connection can emit both signals; removing an absent key and repeating
        // deleteLater() are harmless.
        m_pending.remove(socket);
        socket->deleteLater();
    };
    connect(socket, &QSslSocket::disconnected, this, drop);
    connect(socket, &QSslSocket::errorOccurred, this, drop);
    socket->startServerEncryption();
}

void HttpsTestServer::readRequest(QSslSocket* socket) {
    // A request may arrive over several readyRead signals. The reference is dead once the entry is
    // removed below, by which time the request holds its own data.
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    const std::optional<HttpRequestParts> parts = readHttpRequest(buffer);
    if (!parts) return;
    const Request request{parts->method, parts->target, parts->headers};
    m_pending.remove(socket);
    m_requests.append(request);

    const Response response = m_handler ? m_handler(request) : Response::html("<h1>Not Found</h1>", 404);
    if (response.answers) answer(socket, response);
}

void HttpsTestServer::answer(QSslSocket* socket, const Response& response) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    if (response.sendsLength) head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    // Writes are only queued here; disconnectFromHost() lets them drain before it closes.
    socket->write(head);
    if (response.trickleMs <= 0) {
        socket->write(response.body);
        socket->disconnectFromHost();
        return;
    }
    auto* trickle = new QTimer(socket);
    // The timer belongs to the socket, so it dies with it, and the body is captured by value
    // because it outlives this call. Three bytes at 50 ms go out at about 50, 100 and 150 ms, and
    // the close follows at 200.
    QObject::connect(trickle, &QTimer::timeout, socket, [socket, trickle, body = response.body, sent = qsizetype(0)]() mutable {
        if (sent == body.size()) {
            trickle->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid(sent++, 1));
    });
    trickle->start(response.trickleMs);
}

}  // namespace vantle::test
