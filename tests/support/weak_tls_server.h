#pragma once

#include "support/test_certificate_authority.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace vantle::test {

// A TLS server on 127.0.0.1 that presents a certificate too weak to trust
// (`TestCertificateAuthority::issueWeak`): OpenSSL's own server (`openssl
// s_server`) at security level 0, since Qt refuses to serve such a
// certificate at all. It answers a request, should one come, with a page of
// its own.
class WeakTlsServer {
public:
    explicit WeakTlsServer(const TestCertificateAuthority::Identity& identity);
    ~WeakTlsServer();
    WeakTlsServer(const WeakTlsServer&) = delete;
    WeakTlsServer& operator=(const WeakTlsServer&) = delete;

    bool isListening() const { return m_port != 0; }
    QUrl url(const QString& path) const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    quint16 m_port = 0;
};

}  // namespace vantle::test
