/*
 * Serves HTTPS from a listener and its sockets on one dedicated thread. Each connection goes
 * through a cycle: read a head, take the body, wait until the answer is due, send at the set rate,
 * then look for the next request. The test's thread changes the behaviour and reads the notes
 * under a mutex, while the byte and probe counts are atomic. Construction and teardown hand their
 * work to the server's thread and block until it is done.
 */
#include "support/speed_test_server.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutexLocker>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantle::test {

namespace {

// Serves as the input piece for packing, the length of the filler and the step in which paced
// bytes are released.
constexpr qint64 kChunk = 64 * 1024;
// Written but not yet taken by the kernel: enough to catch up after a stall.
constexpr qint64 kMostUnsent = 1024 * 1024;

// `bytes` zeros, gzip-packed: a few kilobytes for megabytes.
QByteArray gzipOfZeros(qint64 bytes) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(kChunk, '\0');
    QByteArray packed;
    char out[kChunk];
    qint64 left = bytes;
    int flush = Z_NO_FLUSH;
    do {
        // 150000 bytes go in as 65536, 65536 and 18928, the last with Z_FINISH. Zero bytes still
        // make one round with Z_FINISH, which gives a valid empty gzip stream.
        const qint64 piece = std::min(left, kChunk);
        left -= piece;
        flush = left > 0 ? Z_NO_FLUSH : Z_FINISH;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = static_cast<uInt>(piece);
        // A completely filled output buffer may mean that deflate holds more, so it is called
        // again until it leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            packed.append(out, static_cast<qsizetype>(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return packed;
}

}  // namespace

class SpeedTestServer::Listener : public QTcpServer {
public:
    explicit Listener(SpeedTestServer* owner) : m_owner(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    SpeedTestServer* m_owner;
};

// One client connection: reads a request, answers it at the set pace, then
// waits for the next one on the same connection. Lives on the server's thread.
class SpeedTestServer::Connection : public QObject {
public:
    // As a child of its socket, the connection is deleted together with it.
    Connection(SpeedTestServer* server, QSslSocket* socket) : QObject(socket), m_server(server), m_socket(socket) {
        m_pump.setTimerType(Qt::PreciseTimer);
        m_pump.setInterval(2);
        connect(&m_pump, &QTimer::timeout, this, &Connection::send);
        m_answer.setSingleShot(true);
        m_answer.setTimerType(Qt::PreciseTimer);
        connect(&m_answer, &QTimer::timeout, this, &Connection::answer);
        connect(m_socket, &QSslSocket::readyRead, this, &Connection::read);
        // Plain bytes are taken when they are encrypted, encrypted ones when
        // the kernel takes them: room may come from either.
        connect(m_socket, &QSslSocket::bytesWritten, this, [this] {
            if (m_state == State::sending) send();
        });
        connect(m_socket, &QSslSocket::encryptedBytesWritten, this, [this] {
            if (m_state == State::sending) send();
        });
    }

private:
    enum class State { head, receiving, answering, sending };

    void read() {
        m_buffer += m_socket->readAll();
        // The head and the start of the body may arrive together, so receive() follows in the same
        // call. While an answer is due or being sent, new bytes only gather in the buffer.
        if (m_state == State::head) readHead();
        if (m_state == State::receiving) receive();
    }

    void readHead() {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        // Copied once for each request: a change made by the test in the middle of an answer does
        // not alter that answer.
        m_behaviour = m_server->behaviour();
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        m_method = requestLine.value(0);
        // The request line holds only a path and query; a made-up host turns it into a full URL
        // that QUrl can take apart.
        const QUrl target = QUrl::fromEncoded("https://host" + requestLine.value(1));
        m_path = target.path().toUtf8();
        // A missing or unreadable number gives 0, which answer() treats as a probe.
        m_asked = QUrlQuery(target).queryItemValue(QStringLiteral("bytes")).toLongLong();
        m_bodyLeft = 0;
        for (const QByteArray& line : lines) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-length") m_bodyLeft = line.mid(colon + 1).trimmed().toLongLong();
            if (name == "user-agent") m_server->noteUserAgent(line.mid(colon + 1).trimmed());
            if (name == "accept-encoding") m_server->noteAcceptEncoding(line.mid(colon + 1).trimmed());
        }
        m_buffer = m_buffer.mid(end + 4);
        m_headIn = std::chrono::steady_clock::now();
        m_bodySize = m_bodyLeft;
        m_clock.start();
        m_state = State::receiving;
    }

    // Takes the body as it comes; the answer is due once the whole body would
    // have come in at the set rate, plus the latency.
    void receive() {
        // Bytes beyond the declared length belong to the next request and stay in the buffer.
        // Without a Content-Length nothing is left to take, and the answer is scheduled at once.
        const qint64 take = std::min<qint64>(m_buffer.size(), m_bodyLeft);
        m_buffer = m_buffer.mid(take);
        m_bodyLeft -= take;
        if (m_method == "POST") m_server->m_uploadBytes += take;
        if (m_bodyLeft > 0) return;
        m_state = State::answering;
        // A body of 1000000 bytes at 500000 per second is due after 2000 ms; if it came in 1200 ms
        // after the head, 800 ms remain, plus the latency. A rate of 0, or a body slower than the
        // rate, leaves only the latency.
        const qint64 paced = std::llround(secondsFor(m_bodySize) * 1000.0) - m_clock.elapsed();
        m_answer.start(static_cast<int>(std::max<qint64>(paced, 0)) + m_behaviour.latencyMs);
    }

    double secondsFor(qint64 bytes) const {
        const double rate = m_behaviour.bytesPerSecond;
        return rate > 0 ? static_cast<double>(bytes) / rate : 0;
    }

    void answer() {
        int status = 404;
        qint64 bytes = 0;
        QByteArray packed;
        bool endless = false;
        m_download = false;
        m_uploadAnswer = false;
        m_rate = m_behaviour.bytesPerSecond;
        if (m_path == "/__down" && m_asked <= 1000) {
            const int probe = m_server->m_probes++;
            // With answeredProbes at 2, probes 0 and 1 are answered and the third is not. The
            // state stays at answering, so later requests on this connection are buffered but
            // never read.
            if (m_behaviour.answeredProbes >= 0 && probe >= m_behaviour.answeredProbes) return;  // silent from now on
            status = m_behaviour.probeStatus;
            bytes = m_asked;
        } else if (m_path == "/__down") {
            status = m_behaviour.downloadStatus;
            m_download = true;
            bytes = m_behaviour.downloadBytes >= 0 ? m_behaviour.downloadBytes : m_asked;
            if (m_behaviour.gzipDownload) packed = gzipOfZeros(bytes);
            endless = m_behaviour.endlessAnswers || m_behaviour.unsizedDownload;
        } else if (m_path == "/__up" && m_method == "POST") {
            status = m_behaviour.uploadStatus;
            endless = m_behaviour.endlessAnswers;
            m_uploadAnswer = true;
            if (m_behaviour.uploadAnswerBytesPerSecond > 0) m_rate = m_behaviour.uploadAnswerBytesPerSecond;
        }
        // An error answer carries at most 16 bytes, unless a packed or endless body replaces the
        // count below.
        if (status < 200 || status > 299) bytes = std::min<qint64>(bytes, 16);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: application/octet-stream\r\n";
        m_chunked = endless && !m_behaviour.unsizedDownload;
        if (m_chunked) {
            head += "Transfer-Encoding: chunked\r\n";
            // Too large to be used up in practice, so sending goes on until the connection ends.
            bytes = std::numeric_limits<qint64>::max();
        } else if (endless) {
            head += "Connection: close\r\n";
            bytes = std::numeric_limits<qint64>::max();
        } else if (!packed.isEmpty()) {
            head += "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(packed.size()) + "\r\n";
            bytes = packed.size();
        } else {
            head += "Content-Length: " + QByteArray::number(bytes) + "\r\n";
        }
        m_socket->write(head + "\r\n");
        m_packed = packed;
        m_sendLeft = bytes;
        m_sent = 0;
        // Until now the clock measured the request's body; from here on it paces the answer.
        m_clock.start();
        m_state = State::sending;
        m_pump.start();
        // Starts without waiting for the first tick. An empty answer is also finished in this
        // call.
        send();
    }

    // Writes what the clock allows by now, so a late wake-up sends more.
    void send() {
        if (m_state != State::sending) return;
        static const QByteArray filler(kChunk, 'x');
        const QByteArray& block = m_packed.isEmpty() ? filler : m_packed;
        const double seconds = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
        // At 10000000 bytes per second, 20 ms allow 200000 in total; with 131072 already sent,
        // 68928 are open and one piece of 65536 goes out. The remainder is not lost, as the next
        // call computes from the total again.
        const qint64 allowed = m_rate > 0 ? static_cast<qint64>(m_rate * seconds) - m_sent : m_sendLeft;
        // Whole pieces only: many tiny writes would measure the reader's wake-ups, not the rate.
        qint64 give = allowed >= m_sendLeft ? m_sendLeft : allowed / kChunk * kChunk;
        // Counted encrypted too: by the plain count alone the socket would
        // encrypt a flood into memory, faster than the kernel takes it.
        while (give > 0 && m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() < kMostUnsent) {
            // A packed body goes out as it is; the filler, piece after piece.
            const qint64 offset = m_packed.isEmpty() ? 0 : m_sent;
            const qint64 piece = std::min({give, kChunk, static_cast<qint64>(block.size()) - offset});
            // Chunk sizes are written in hexadecimal: a full piece is announced as 10000.
            if (m_chunked) m_socket->write(QByteArray::number(piece, 16) + "\r\n");
            m_socket->write(block.constData() + offset, piece);
            if (m_chunked) m_socket->write("\r\n");
            m_server->m_bodyBytes += piece;
            if (m_download) m_server->m_downloadBytes += piece;
            if (m_uploadAnswer) m_server->m_uploadAnswerBytes += piece;
            give -= piece;
            m_sendLeft -= piece;
            m_sent += piece;
        }
        // The timer keeps running, so the rest follows on a later tick or when the socket reports
        // room.
        if (m_sendLeft > 0) return;

        m_server->noteExchange({m_path, m_headIn, std::chrono::steady_clock::now()});
        m_pump.stop();
        m_state = State::head;
        // The next request may already be in the buffer, and no further readyRead would announce
        // it.
        read();
    }

    SpeedTestServer* m_server;
    QSslSocket* m_socket;
    QTimer m_pump;
    QTimer m_answer;
    QElapsedTimer m_clock;
    State m_state = State::head;
    Behaviour m_behaviour;
    QByteArray m_buffer;
    QByteArray m_method;
    QByteArray m_path;
    std::chrono::steady_clock::time_point m_headIn;
    qint64 m_asked = 0;
    qint64 m_bodySize = 0;
    qint64 m_bodyLeft = 0;
    qint64 m_sendLeft = 0;
    qint64 m_sent = 0;
    QByteArray m_packed;  // the packed body being sent, if any
    bool m_chunked = false;
    bool m_download = false;      // the answer under way is a download's
    bool m_uploadAnswer = false;  // or an upload's
    double m_rate = 0;            // its pace; 0: as fast as the connection goes
};

void SpeedTestServer::Listener::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // An answer's head and its body leave as written, as a web server's do:
    // held back for the reader's delayed acknowledgement they add 40 ms.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setSslConfiguration(m_owner->m_tls);
    // Created before encryption starts, so its signals are connected when the first decrypted
    // bytes arrive.
    new Connection(m_owner, socket);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    socket->startServerEncryption();
}

SpeedTestServer::SpeedTestServer(const TestCertificateAuthority::Identity& identity, quint16 port)
    : m_tls(QSslConfiguration::defaultConfiguration()) {
    m_tls.setLocalCertificate(identity.certificate);
    m_tls.setPrivateKey(identity.key);
    m_tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_thread.setObjectName(QStringLiteral("speed-test-server"));
    m_listener = new Listener(this);
    m_listener->moveToThread(&m_thread);
    m_thread.start();
    // Listening has to happen on the thread that owns the listener. Blocking here means the port
    // is known before the constructor returns, and since it is not written again, baseURL() reads
    // it without the lock.
    QMetaObject::invokeMethod(
        m_listener,
        [this, port] {
            m_listener->listen(QHostAddress::LocalHost, port);
            m_port = m_listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

SpeedTestServer::~SpeedTestServer() {
    // The listener and its connections end on the thread they live on.
    QMetaObject::invokeMethod(
        m_listener,
        [this] {
            // abort() drops unsent data and closes at once, so an endless answer cannot delay the
            // teardown.
            for (QSslSocket* socket : m_listener->findChildren<QSslSocket*>()) socket->abort();
            delete m_listener;
        },
        Qt::BlockingQueuedConnection);
    // The event loop may stop only after the blocking call above, which needs it to run.
    m_thread.quit();
    m_thread.wait();
}

void SpeedTestServer::setBehaviour(const Behaviour& behaviour) {
    QMutexLocker lock(&m_mutex);
    m_behaviour = behaviour;
}

SpeedTestServer::Behaviour SpeedTestServer::behaviour() const {
    QMutexLocker lock(&m_mutex);
    return m_behaviour;
}

void SpeedTestServer::noteUserAgent(const QByteArray& userAgent) {
    QMutexLocker lock(&m_mutex);
    m_userAgent = userAgent;
}

void SpeedTestServer::noteAcceptEncoding(const QByteArray& acceptEncoding) {
    QMutexLocker lock(&m_mutex);
    m_acceptEncoding = acceptEncoding;
}

void SpeedTestServer::noteExchange(Exchange exchange) {
    QMutexLocker lock(&m_mutex);
    m_exchanges.push_back(std::move(exchange));
}

// Returns a copy made under the lock, so the caller can go through it while the server adds more.
std::vector<SpeedTestServer::Exchange> SpeedTestServer::exchanges() const {
    QMutexLocker lock(&m_mutex);
    return m_exchanges;
}

QByteArray SpeedTestServer::lastAcceptEncoding() const {
    QMutexLocker lock(&m_mutex);
    return m_acceptEncoding;
}

QByteArray SpeedTestServer::lastUserAgent() const {
    QMutexLocker lock(&m_mutex);
    return m_userAgent;
}

QUrl SpeedTestServer::baseURL() const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("localhost"));
    url.setPort(m_port);
    return url;
}

}  // namespace vantle::test
