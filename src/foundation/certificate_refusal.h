#pragma once

#include <QList>
#include <QSslError>
#include <QString>

namespace vantle {

// Why a server's certificate was refused, in words a person can act on. A key
// or a signature below what the TLS library accepts (a 1024-bit RSA key, a
// SHA-1 signature) is an error Qt has no name for and calls "Unknown error":
// those say what was too weak.
class CertificateRefusal {
public:
    // Keys and signatures weaker than this many bits of security are refused
    // (OpenSSL's level 2, the default of current systems).
    static constexpr int kLeastSecurityBits = 112;

    static QString reason(const QList<QSslError>& errors);
    // The weakness of `certificate` in words; empty when it has none.
    static QString weakness(const QSslCertificate& certificate);
};

}  // namespace vantle
