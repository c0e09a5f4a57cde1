/*
 * Builds X.509 certificates with OpenSSL and hands them out as Qt objects. Issued, weak and
 * self-signed certificates, and the authority's own, all pass through `makeCertificate`, which
 * fills in, extends and signs one; `identityOf` then carries certificate and key over to Qt as PEM
 * text. The authority keeps its native key and certificate for its whole life, because each later
 * issue signs with them. A failed check in `require` throws, so a caller gets a complete identity
 * or an exception.
 */
#include "support/test_certificate_authority.h"

#include <QHostAddress>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace vantle::test {

// Outside the anonymous namespace: the authority's own keys are held in them.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertPtr = std::unique_ptr<X509, CertDeleter>;

namespace {

void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

KeyPtr makeKey() {
    KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    require(key != nullptr, "key generation");
    return key;
}

// The key generator is variadic and reads the RSA size as a `size_t`, so the parameter must keep
// that type; an `int` would not be converted.
KeyPtr makeRsaKey(size_t bits) {
    KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", bits));
    require(key != nullptr, "key generation");
    return key;
}

// `X509_add_ext` stores a copy, at the end for position -1, so the local extension is freed here.
void addExtension(X509* cert, X509V3_CTX* ctx, int nid, const QByteArray& value) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, ctx, nid, value.constData());
    require(extension != nullptr, "certificate extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

QByteArray subjectAltNames(const QStringList& names) {
    QStringList entries;
    for (const QString& name : names) {
        entries << (QHostAddress(name).isNull() ? "DNS:" : "IP:") + name;
    }
    return entries.join(',').toUtf8();
}

// A version-3 certificate for `subjectKey`, signed by `issuerKey` (the issuer
// is `issuer`, or the certificate itself when none is given).
CertPtr makeCertificate(EVP_PKEY* subjectKey, const QByteArray& commonName, X509* issuer, EVP_PKEY* issuerKey,
                        bool isAuthority, const QStringList& names, TestCertificateAuthority::Validity validity,
                        const EVP_MD* digest = EVP_sha256()) {
    CertPtr cert(X509_new());
    require(cert != nullptr, "certificate");
    // The field counts from zero, so 2 means version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    BIGNUM* serial = BN_new();
    // A random serial keeps certificates of the same issuer apart; 63 bits fit eight bytes with
    // the sign bit clear.
    BN_rand(serial, 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
    BN_free(serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), validity.fromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), validity.untilSeconds);
    // The certificate takes its own reference to the key, so the caller still owns `subjectKey`.
    // The key must be set before the "hash" identifier below is computed from it.
    X509_set_pubkey(cert.get(), subjectKey);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Vantle tests"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.constData()), -1, -1, 0);
    // The issuer name is copied, so for a self-signed certificate the subject must already be
    // complete.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : subject);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The extension values "hash" and "keyid" are worked out from the certificates in this
    // context: the first from the subject, the second from the issuer.
    X509V3_set_ctx(&ctx, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
    addExtension(cert.get(), &ctx, NID_subject_key_identifier, "hash");
    if (isAuthority) {
        addExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), &ctx, NID_key_usage, "critical,digitalSignature");
        addExtension(cert.get(), &ctx, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), &ctx, NID_subject_alt_name, subjectAltNames(names));
    }
    // "keyid:always" fails unless the issuer has a subject key identifier; the authority has one
    // because every certificate made here gets it.
    if (issuer) addExtension(cert.get(), &ctx, NID_authority_key_identifier, "keyid:always");
    // Signing comes last because the signature covers all the fields and extensions set above. It
    // returns the signature's size, or zero on failure.
    require(X509_sign(cert.get(), issuerKey, digest) > 0, "certificate signature");
    return cert;
}

// `write` gets a memory BIO and must return 1 on success, as OpenSSL's PEM writers do.
template <typename Write>
QByteArray toPem(Write write) {
    BIO* bio = BIO_new(BIO_s_mem());
    require(write(bio) == 1, "PEM encoding");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // `data` points into the BIO's own buffer, so the bytes are copied before the BIO is freed.
    QByteArray pem(data, size);
    BIO_free(bio);
    return pem;
}

TestCertificateAuthority::Identity identityOf(X509* cert, EVP_PKEY* key) {
    const QByteArray certPem = toPem([cert](BIO* bio) { return PEM_write_bio_X509(bio, cert); });
    const QByteArray keyPem = toPem(
        [key](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
    // `QSslKey` has to be told the algorithm; RSA occurs only for the weak key, and the others are
    // EC.
    const QSsl::KeyAlgorithm algorithm = EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA ? QSsl::Rsa : QSsl::Ec;
    TestCertificateAuthority::Identity identity{QSslCertificate(certPem, QSsl::Pem),
                                                QSslKey(keyPem, algorithm, QSsl::Pem, QSsl::PrivateKey)};
    // Qt reports PEM it cannot read through a null object, not an error, so both are checked here.
    require(!identity.certificate.isNull() && !identity.key.isNull(), "certificate import");
    return identity;
}

}  // namespace

struct TestCertificateAuthority::Keys {
    KeyPtr key;
    CertPtr cert;
};

TestCertificateAuthority::TestCertificateAuthority() : m_keys(std::make_unique<Keys>()) {
    m_keys->key = makeKey();
    // With no issuer the authority signs itself. It lasts 604800 seconds, against 86400 for a
    // default `Validity`, so a default certificate issued in the first six days ends no later than
    // the authority.
    m_keys->cert = makeCertificate(m_keys->key.get(), "Vantle Test Authority", nullptr, m_keys->key.get(), true, {},
                                   Validity{-3600, 7 * 24 * 3600});
    m_certificate = identityOf(m_keys->cert.get(), m_keys->key.get()).certificate;
}

// Defaulted here, where `Keys` is complete, because `unique_ptr` needs the full type to delete it.
TestCertificateAuthority::~TestCertificateAuthority() = default;

// The first name also becomes the common name, and an empty list leaves that empty. Each call
// makes a new key.
TestCertificateAuthority::Identity TestCertificateAuthority::issue(const QStringList& names, Validity validity) const {
    KeyPtr key = makeKey();
    CertPtr cert = makeCertificate(key.get(), names.value(0).toUtf8(), m_keys->cert.get(), m_keys->key.get(), false,
                                   names, validity);
    return identityOf(cert.get(), key.get());
}

// One property is weakened at a time: `rsa1024Key` keeps the SHA-256 signature, and
// `sha1Signature` keeps the P-256 key.
TestCertificateAuthority::Identity TestCertificateAuthority::issueWeak(const QStringList& names,
                                                                       Weakness weakness) const {
    KeyPtr key = weakness == Weakness::rsa1024Key ? makeRsaKey(1024) : makeKey();
    CertPtr cert = makeCertificate(key.get(), names.value(0).toUtf8(), m_keys->cert.get(), m_keys->key.get(), false,
                                   names, Validity{}, weakness == Weakness::sha1Signature ? EVP_sha1() : EVP_sha256());
    return identityOf(cert.get(), key.get());
}

// Uses no authority: the new key signs its own certificate, which is still marked CA:FALSE and
// carries server names.
TestCertificateAuthority::Identity TestCertificateAuthority::selfSigned(const QStringList& names) {
    KeyPtr key = makeKey();
    CertPtr cert = makeCertificate(key.get(), names.value(0).toUtf8(), nullptr, key.get(), false, names, Validity{});
    return identityOf(cert.get(), key.get());
}

}  // namespace vantle::test
