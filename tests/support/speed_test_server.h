#pragma once

#include "support/test_certificate_authority.h"

#include <QByteArray>
#include <QMutex>
#include <QSslConfiguration>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <vector>

namespace vantle::test {

// A loopback HTTPS stand-in for the speed-test service: "/__down?bytes=N"
// sends N bytes, "/__up" takes a body, both at the rate the test sets, each
// answer after the latency the test sets. HTTP/1.1 with keep-alive, as the
// real service; listens on 127.0.0.1 only. It can also answer as a hostile
// host would (packed or endless bodies).
//
// It serves from a thread of its own, so its pace does not depend on how
// often the test's main loop gets to run; it keeps pace by a clock and
// catches up after a stall rather than by a timer's ticks.
class SpeedTestServer {
public:
    struct Behaviour {
        double bytesPerSecond = 0;  // 0: as fast as the connection goes
        int latencyMs = 0;          // before the head of every answer
        int probeStatus = 200;      // "/__down" of 1000 bytes or fewer
        int answeredProbes = -1;    // probes answered before the rest stay silent; -1: all
        int downloadStatus = 200;   // "/__down" of more
        qint64 downloadBytes = -1;  // sent instead of what was asked; -1: as asked
        int uploadStatus = 200;
        // The download packed with gzip whatever the request accepts, as a
        // hostile host may: the bytes on the wire are the packed ones.
        bool gzipDownload = false;
        // Answers to the download and the upload that never end: chunks for
        // as long as the connection is read.
        bool endlessAnswers = false;
        // A download without end that says no length at all: its end would be
        // the connection's.
        bool unsizedDownload = false;
        // The upload's answer at a pace of its own; 0: at `bytesPerSecond`.
        double uploadAnswerBytesPerSecond = 0;
    };

    // An answered request, when the server had its head and when it handed
    // the answer's last byte to the connection.
    struct Exchange {
        QByteArray path;
        std::chrono::steady_clock::time_point headIn;
        std::chrono::steady_clock::time_point answerOut;
    };

    // `port` 0: any free one.
    explicit SpeedTestServer(const TestCertificateAuthority::Identity& identity, quint16 port = 0);
    ~SpeedTestServer();
    SpeedTestServer(const SpeedTestServer&) = delete;
    SpeedTestServer& operator=(const SpeedTestServer&) = delete;

    // Takes effect from the next request on.
    void setBehaviour(const Behaviour& behaviour);
    // The server's root as https://localhost:<port>.
    QUrl baseURL() const;

    int probes() const { return m_probes.load(); }
    qint64 uploadBytesReceived() const { return m_uploadBytes.load(); }
    QByteArray lastUserAgent() const;
    QByteArray lastAcceptEncoding() const;
    // Bytes of answer bodies handed to the connection so far (on the wire or about to be).
    qint64 bodyBytesWritten() const { return m_bodyBytes.load(); }
    // Of those, the downloads' (answers to "/__down" of more than a probe's bytes).
    qint64 downloadBytesWritten() const { return m_downloadBytes.load(); }
    // Of those, the answers to uploads.
    qint64 uploadAnswerBytesWritten() const { return m_uploadAnswerBytes.load(); }
    // Every answer sent to its end, in the order they ended.
    std::vector<Exchange> exchanges() const;

private:
    class Listener;
    class Connection;

    Behaviour behaviour() const;
    void noteUserAgent(const QByteArray& userAgent);
    void noteAcceptEncoding(const QByteArray& acceptEncoding);
    void noteExchange(Exchange exchange);

    QSslConfiguration m_tls;
    mutable QMutex m_mutex;
    Behaviour m_behaviour;
    QByteArray m_userAgent;
    QByteArray m_acceptEncoding;
    std::vector<Exchange> m_exchanges;
    std::atomic<qint64> m_bodyBytes{0};
    std::atomic<qint64> m_downloadBytes{0};
    std::atomic<qint64> m_uploadAnswerBytes{0};
    std::atomic<int> m_probes{0};
    std::atomic<qint64> m_uploadBytes{0};
    quint16 m_port = 0;
    QThread m_thread;
    Listener* m_listener = nullptr;
};

}  // namespace vantle::test
