#pragma once

#include "support/test_certificate_authority.h"

#include <QByteArray>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>

namespace vantle::test {

// A loopback HTTPS stand-in for the speed-test service: "/__down?bytes=N"
// sends N bytes, "/__up" takes a body, both at the rate the test sets, each
// answer after the latency the test sets. HTTP/1.1 with keep-alive, as the
// real service; listens on 127.0.0.1 only.
class SpeedTestServer : public QTcpServer {
    Q_OBJECT
public:
    struct Behaviour {
        double bytesPerSecond = 0;  // 0: as fast as the connection goes
        int latencyMs = 0;          // before the head of every answer
        int probeStatus = 200;      // "/__down" of 1000 bytes or fewer
        int answeredProbes = -1;    // probes answered before the rest stay silent; -1: all
        int downloadStatus = 200;   // "/__down" of more
        qint64 downloadBytes = -1;  // sent instead of what was asked; -1: as asked
        int uploadStatus = 200;
    };

    explicit SpeedTestServer(const TestCertificateAuthority::Identity& identity);
    ~SpeedTestServer() override;

    void setBehaviour(const Behaviour& behaviour) { m_behaviour = behaviour; }
    // The server's root as https://localhost:<port>.
    QUrl baseURL() const;

    int probes() const { return m_probes; }
    qint64 uploadBytesReceived() const { return m_uploadBytes; }
    QByteArray lastUserAgent() const { return m_userAgent; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    class Connection;
    friend class Connection;

    QSslConfiguration m_tls;
    Behaviour m_behaviour;
    int m_probes = 0;
    qint64 m_uploadBytes = 0;
    QByteArray m_userAgent;
};

}  // namespace vantle::test
