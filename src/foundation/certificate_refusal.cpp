/*
 * Turns a list of TLS errors into one sentence for the user. For errors Qt leaves unspecified, the
 * certificate is parsed again with OpenSSL and its key, then its signature, is measured. The first
 * weakness found is the answer; failing that, Qt's text for the first error is used.
 */
#include "foundation/certificate_refusal.h"

#include <QSslCertificate>

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <memory>

namespace vantle {

namespace {

struct X509Deleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

QString digestName(int nid) {
    switch (nid) {
    case NID_sha1: return QStringLiteral("SHA-1");
    case NID_md5: return QStringLiteral("MD5");
    default: return QString::fromLatin1(OBJ_nid2sn(nid));
    }
}

QString refused(const QString& why) { return QStringLiteral("The server's certificate was refused: ") + why; }

}  // namespace

QString CertificateRefusal::reason(const QList<QSslError>& errors) {
    if (errors.isEmpty()) return QStringLiteral("The server's certificate was refused.");
    for (const QSslError& error : errors) {
        // Errors with a code of their own are passed over, as Qt already has words for them.
        if (error.error() != QSslError::UnspecifiedError) continue;
        if (const QString why = weakness(error.certificate()); !why.isEmpty()) return why;
    }
    return errors.first().errorString();
}

QString CertificateRefusal::weakness(const QSslCertificate& certificate) {
    const QByteArray der = certificate.toDer();
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    // `d2i_X509` advances the pointer it is given, hence the separate `bytes`. A null certificate
    // has no DER data, so parsing fails and the result is empty.
    const std::unique_ptr<X509, X509Deleter> x509(d2i_X509(nullptr, &bytes, der.size()));
    if (!x509) return {};
    if (EVP_PKEY* key = X509_get0_pubkey(x509.get())) {
        const int bits = EVP_PKEY_get_security_bits(key);
        // A 1024-bit RSA key rates about 80 bits of security and is refused, a 2048-bit one rates
        // 112 and passes. Zero or less means no estimate and is not judged.
        if (bits > 0 && bits < kLeastSecurityBits) {
            return refused(QStringLiteral("its key is too weak (%1, %2 bits).")
                               .arg(QString::fromLatin1(EVP_PKEY_get0_type_name(key)))
                               .arg(EVP_PKEY_get_bits(key)));
        }
    }
    int digest = NID_undef;
    int securityBits = 0;
    // Here only a negative strength goes unjudged; zero counts as weak, unlike for the key.
    if (X509_get_signature_info(x509.get(), &digest, nullptr, &securityBits, nullptr) == 1 && securityBits >= 0 &&
        securityBits < kLeastSecurityBits) {
        return refused(QStringLiteral("its signature is too weak (%1).").arg(digestName(digest)));
    }
    return {};
}

}  // namespace vantle
