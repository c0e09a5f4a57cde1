#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

#include <memory>

namespace vantle::test {

// A certificate authority made at run time, trusted by nothing but the tests
// that hand its certificate to the code under test.
class TestCertificateAuthority {
public:
    // A server's certificate and private key.
    struct Identity {
        QSslCertificate certificate;
        QSslKey key;
    };
    // What makes a certificate too weak to trust.
    enum class Weakness { rsa1024Key, sha1Signature };
    // Validity as offsets from now, in seconds.
    struct Validity {
        long fromSeconds = -3600;
        long untilSeconds = 24 * 3600;
    };

    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    const QSslCertificate& certificate() const { return m_certificate; }

    // A server certificate for the given names (DNS names or IP addresses), signed by this authority.
    Identity issue(const QStringList& names, Validity validity) const;
    Identity issue(const QStringList& names) const { return issue(names, Validity{}); }
    // A server certificate for the given names, signed by this authority, too
    // weak for a TLS library to trust, or to serve, at its default level
    // (`WeakTlsServer` serves it).
    Identity issueWeak(const QStringList& names, Weakness weakness) const;
    // A server certificate for the given names that signs itself.
    static Identity selfSigned(const QStringList& names);

private:
    struct Keys;
    std::unique_ptr<Keys> m_keys;
    QSslCertificate m_certificate;
};

}  // namespace vantle::test
