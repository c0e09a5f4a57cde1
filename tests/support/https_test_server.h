#pragma once

#include "support/test_certificate_authority.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QSslSocket;

namespace vantle::test {

// A loopback HTTPS server speaking HTTP/1.1 (one request per connection), for
// tests of code that talks to web services. It listens on 127.0.0.1 only.
class HttpsTestServer : public QTcpServer {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;                     // path and query, as sent
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
        QUrl url() const { return QUrl::fromEncoded("https://host" + target); }
    };
    struct Response {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool answers = true;      // false: read the request, then say nothing, ever
        bool sendsLength = true;  // false: the body ends when the connection closes
        int trickleMs = 0;        // above 0: the body goes out a byte at a time, this far apart

        static Response json(const QByteArray& body, int status = 200);
        static Response html(const QByteArray& body, int status);
        static Response redirect(const QUrl& location);
        static Response silent();
    };
    using Handler = std::function<Response(const Request&)>;

    // How the server speaks TLS: as today's servers do, or only below TLS 1.2.
    enum class Protocol { modern, legacyOnly };

    explicit HttpsTestServer(const TestCertificateAuthority::Identity& identity, Protocol protocol = Protocol::modern);
    ~HttpsTestServer() override;

    // Every request goes to `handler`; without one the server answers 404.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // The server's address under `host` (which must resolve to 127.0.0.1).
    QUrl url(const QString& path, const QString& host = QStringLiteral("localhost")) const;

    const QList<Request>& requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }
    int handshakeCount() const { return m_handshakes; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readRequest(QSslSocket* socket);
    static void answer(QSslSocket* socket, const Response& response);

    QSslConfiguration m_tls;
    Handler m_handler;
    QList<Request> m_requests;
    QMap<QSslSocket*, QByteArray> m_pending;
    int m_connections = 0;
    int m_handshakes = 0;
};

}  // namespace vantle::test
