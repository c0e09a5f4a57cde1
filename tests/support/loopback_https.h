#pragma once

#include "foundation/pinned_session.h"
#include "support/https_test_server.h"
#include "support/test_certificate_authority.h"

namespace vantle::test {

// The deadline of a request a test lets run out on a server that never
// answers, waited out whole. It still has to outlast the handshake, which a
// sanitizer build on a busy machine stretches to hundreds of milliseconds;
// requests that get an answer keep the session's own deadline.
inline constexpr int kRunOutDeadlineMs = 2000;

// The pinned session's configuration, trusting the test authority alone.
inline QSslConfiguration trustingOnly(const TestCertificateAuthority& authority) {
    QSslConfiguration tls = PinnedSession::defaultTlsConfiguration();
    tls.setCaCertificates({authority.certificate()});
    return tls;
}

// A loopback HTTPS server with a certificate of a test authority for
// "localhost" and 127.0.0.1, and a pinned session that trusts only that
// authority and allows only "localhost".
struct LoopbackHttps {
    TestCertificateAuthority authority;
    HttpsTestServer server{authority.issue({QStringLiteral("localhost"), QStringLiteral("127.0.0.1")})};
    PinnedSession session{{QStringLiteral("localhost")}, trustingOnly(authority)};

    // `address` moved to the loopback server, path and query kept.
    QUrl onServer(QUrl address) const {
        address.setHost(QStringLiteral("localhost"));
        address.setPort(server.serverPort());
        return address;
    }
};

}  // namespace vantle::test
