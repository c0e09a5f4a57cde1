#include "support/speed_test_server.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSslSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace vantle::test {

// One client connection: reads a request, answers it at the set pace, then
// waits for the next one on the same connection.
class SpeedTestServer::Connection : public QObject {
public:
    Connection(SpeedTestServer* server, QSslSocket* socket) : QObject(socket), m_server(server), m_socket(socket) {
        // A small buffer makes the pace of our reads the pace of the sender.
        m_socket->setReadBufferSize(16 * 1024);
        m_pump.setInterval(2);
        connect(&m_pump, &QTimer::timeout, this, &Connection::pump);
        connect(m_socket, &QSslSocket::readyRead, this, &Connection::readHead);
        connect(m_socket, &QSslSocket::bytesWritten, this, [this] {
            if (m_state == State::sending) pump();
        });
    }

private:
    enum class State { head, latency, receiving, sending };

    double allowance() const {
        const double rate = m_server->m_behaviour.bytesPerSecond;
        if (rate <= 0) return 1e18;
        return rate * static_cast<double>(m_clock.nsecsElapsed()) / 1e9 - static_cast<double>(m_moved);
    }

    void readHead() {
        if (m_state == State::receiving) {
            pump();
            return;
        }
        if (m_state != State::head) return;
        m_buffer += m_socket->readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        m_method = requestLine.value(0);
        const QUrl target = QUrl::fromEncoded("https://host" + requestLine.value(1));
        m_path = target.path().toUtf8();
        m_asked = QUrlQuery(target).queryItemValue(QStringLiteral("bytes")).toLongLong();
        m_bodyLeft = 0;
        for (const QByteArray& line : lines) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-length") m_bodyLeft = line.mid(colon + 1).trimmed().toLongLong();
            if (name == "user-agent") m_server->m_userAgent = line.mid(colon + 1).trimmed();
        }
        m_buffer = m_buffer.mid(end + 4);
        const qint64 early = std::min<qint64>(m_buffer.size(), m_bodyLeft);
        m_buffer = m_buffer.mid(early);
        m_bodyLeft -= early;
        if (m_method == "POST") m_server->m_uploadBytes += early;
        m_moved = early;
        m_clock.start();
        m_state = State::receiving;
        m_pump.start();
        pump();
    }

    void pump() {
        if (m_state == State::receiving) {
            while (m_bodyLeft > 0) {
                const qint64 take = std::min<qint64>({m_bodyLeft, m_socket->bytesAvailable(),
                                                      static_cast<qint64>(std::min(allowance(), 1e9))});
                if (take <= 0) return;
                const qint64 skipped = m_socket->skip(take);
                if (skipped <= 0) return;
                m_bodyLeft -= skipped;
                m_moved += skipped;
                if (m_method == "POST") m_server->m_uploadBytes += skipped;
            }
            m_pump.stop();
            m_state = State::latency;
            QTimer::singleShot(m_server->m_behaviour.latencyMs, this, &Connection::answer);
            return;
        }
        if (m_state != State::sending) return;
        while (m_sendLeft > 0 && m_socket->bytesToWrite() < 256 * 1024) {
            const qint64 give =
                std::min<qint64>({m_sendLeft, 64 * 1024, static_cast<qint64>(std::min(allowance(), 1e9))});
            if (give <= 0) return;
            m_socket->write(QByteArray(give, 'x'));
            m_sendLeft -= give;
            m_moved += give;
        }
        if (m_sendLeft == 0) {
            m_pump.stop();
            m_state = State::head;
            if (!m_buffer.isEmpty() || m_socket->bytesAvailable() > 0) readHead();
        }
    }

    void answer() {
        const Behaviour& behaviour = m_server->m_behaviour;
        int status = 404;
        qint64 bytes = 0;
        if (m_path == "/__down" && m_asked <= 1000) {
            const int probe = m_server->m_probes++;
            if (behaviour.answeredProbes >= 0 && probe >= behaviour.answeredProbes) return;  // silent from now on
            status = behaviour.probeStatus;
            bytes = m_asked;
        } else if (m_path == "/__down") {
            status = behaviour.downloadStatus;
            bytes = behaviour.downloadBytes >= 0 ? behaviour.downloadBytes : m_asked;
        } else if (m_path == "/__up" && m_method == "POST") {
            status = behaviour.uploadStatus;
        }
        if (status < 200 || status > 299) bytes = std::min<qint64>(bytes, 16);
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: application/octet-stream\r\n"
                        "Content-Length: " + QByteArray::number(bytes) + "\r\n\r\n");
        m_sendLeft = bytes;
        m_moved = 0;
        m_clock.start();
        m_state = State::sending;
        m_pump.start();
        pump();
    }

    SpeedTestServer* m_server;
    QSslSocket* m_socket;
    QTimer m_pump;
    QElapsedTimer m_clock;
    State m_state = State::head;
    QByteArray m_buffer;
    QByteArray m_method;
    QByteArray m_path;
    qint64 m_asked = 0;
    qint64 m_bodyLeft = 0;
    qint64 m_sendLeft = 0;
    qint64 m_moved = 0;
};

SpeedTestServer::SpeedTestServer(const TestCertificateAuthority::Identity& identity)
    : m_tls(QSslConfiguration::defaultConfiguration()) {
    m_tls.setLocalCertificate(identity.certificate);
    m_tls.setPrivateKey(identity.key);
    m_tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    listen(QHostAddress::LocalHost);
}

SpeedTestServer::~SpeedTestServer() {
    close();
    for (QSslSocket* socket : findChildren<QSslSocket*>()) socket->abort();
}

QUrl SpeedTestServer::baseURL() const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("localhost"));
    url.setPort(serverPort());
    return url;
}

void SpeedTestServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSslConfiguration(m_tls);
    new Connection(this, socket);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    socket->startServerEncryption();
}

}  // namespace vantle::test
