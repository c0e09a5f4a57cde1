/*
 * Tests PinnedSession against local TLS servers: which hosts, certificates and redirects it
 * accepts, how it limits size and time, and how it saves downloads. The fixture's certificate
 * authority issues the server identities, and each session is given an allow-list of hosts and a
 * TLS configuration built from that authority. The helpers fetch() and download() turn the
 * asynchronous calls into blocking ones by running the event loop until the callback has stored a
 * response. Tests then compare the failure kind, the error text and the body with what the server
 * counted, which shows how far a refused request got.
 */
#include "foundation/pinned_session.h"

#include "support/event_loop.h"
#include "support/file_bytes.h"
#include "support/https_test_server.h"
#include "support/loopback_https.h"
#include "support/test_certificate_authority.h"
#include "support/weak_tls_server.h"

#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace vantle {
namespace {

using test::HttpsTestServer;
using test::readFile;
using test::writeFile;
using test::TestCertificateAuthority;
using Failure = PinnedSession::Failure;

// Sends one GET and runs the event loop until its answer arrives.
std::optional<PinnedSession::Response> fetch(PinnedSession& session, const QUrl& url,
                                             PinnedSession::Limits limits = {}) {
    // The callback writes to a local variable, so its receiver is local too: if the wait below
    // gives up, both end together, and a late answer is dropped instead of written to a dead
    // variable.
    QObject receiver;
    std::optional<PinnedSession::Response> result;
    session.get(
        url, &receiver, [&](const PinnedSession::Response& r) { result = r; }, limits);
    // When ten seconds pass without an answer the result stays empty, so callers assert on it
    // before they read it.
    test::spinUntil([&] { return result.has_value(); }, 10'000);
    return result;
}

const QString kLocal = QStringLiteral("localhost");
const QString kLoopbackIP = QStringLiteral("127.0.0.1");

class PinnedSessionTest : public ::testing::Test {
protected:
    TestCertificateAuthority authority;
    TestCertificateAuthority::Identity identity = authority.issue({kLocal, kLoopbackIP});
};

TEST_F(PinnedSessionTest, AllowedHostWithValidChainAnswersWithOurUserAgentAndNoCache) {
    HttpsTestServer server(identity);
    server.setHandler(
        [](const HttpsTestServer::Request&) { return HttpsTestServer::Response::json(R"({"ok":true})"); });
    PinnedSession session({kLocal}, test::trustingOnly(authority));

    for (int round = 0; round < 2; ++round) {
        const auto response = fetch(session, server.url("/v1/thing?x=1"));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->failure, Failure::none);
        EXPECT_EQ(response->httpStatus, 200);
        EXPECT_EQ(response->body, QByteArray(R"({"ok":true})"));
    }
    // Both rounds reached the server: nothing was answered from a cache.
    ASSERT_EQ(server.requests().size(), 2);
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, "/v1/thing?x=1");
        EXPECT_EQ(request.headers.value("user-agent"), "kElvas/v1.5.8");
    }
}

TEST_F(PinnedSessionTest, ErrorStatusStillCarriesItsBody) {
    HttpsTestServer server(identity);
    server.setHandler(
        [](const HttpsTestServer::Request&) { return HttpsTestServer::Response::html("<h1>Bad Gateway</h1>", 502); });
    PinnedSession session({kLocal}, test::trustingOnly(authority));

    const auto response = fetch(session, server.url("/"));
    ASSERT_TRUE(response);
    // Failure covers the transport and the session's own rules. A 502 is a completed exchange, so
    // callers have to look at httpStatus to notice it.
    EXPECT_EQ(response->failure, Failure::none);
    EXPECT_EQ(response->httpStatus, 502);
    EXPECT_EQ(response->body, QByteArray("<h1>Bad Gateway</h1>"));
    EXPECT_EQ(response->errorText, "") << "an HTTP answer is no failure";
}

// Every way a server or an address is refused: the request fails, and the
// server sees no request (for the hosts off the list, not even a connection).
TEST_F(PinnedSessionTest, RefusesWhatTheRulesDoNotAllow) {
    struct Case {
        const char* name;
        // A function, so that each certificate is issued only when its case runs.
        std::function<TestCertificateAuthority::Identity()> identity;
        HttpsTestServer::Protocol protocol;
        // Takes the server because the URL can only be built once the case's server exists.
        std::function<QUrl(const HttpsTestServer&)> address;
        Failure expected;
        // False means the address alone is enough to refuse, before any connection. True means the
        // client connects and the TLS handshake fails, so the error text comes from the TLS layer.
        bool connects;
    };
    const auto valid = [&] { return identity; };
    const auto onLocalhost = [](const HttpsTestServer& s) { return s.url("/data"); };
    // Refused addresses and refused certificates both end as cancelled. A server without a
    // protocol version in common ends as network, because there the handshake breaks down before a
    // certificate can be judged.
    const Case cases[] = {
        {"host off the list, valid certificate", valid, HttpsTestServer::Protocol::modern,
         [](const HttpsTestServer& s) { return s.url("/data", kLoopbackIP); }, Failure::cancelled, false},
        {"plain http to an allowed host", valid, HttpsTestServer::Protocol::modern,
         [](const HttpsTestServer& s) {
             QUrl url = s.url("/data");
             url.setScheme("http");
             return url;
         },
         Failure::cancelled, false},
        {"self-signed certificate", [] { return TestCertificateAuthority::selfSigned({kLocal}); },
         HttpsTestServer::Protocol::modern, onLocalhost, Failure::cancelled, true},
        {"expired certificate",
         [&] {
             // The validity bounds are offsets in seconds from now: it began three days ago
             // (-259200) and ended one day ago (-86400).
             return authority.issue({kLocal}, {-3 * 86400, -86400});
         },
         HttpsTestServer::Protocol::modern, onLocalhost, Failure::cancelled, true},
        {"certificate for another name", [&] { return authority.issue({"elsewhere.test"}); },
         HttpsTestServer::Protocol::modern, onLocalhost, Failure::cancelled, true},
        {"server below TLS 1.2", valid, HttpsTestServer::Protocol::legacyOnly, onLocalhost, Failure::network, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case starts its counters at zero, so the checks below see this
        // case alone.
        HttpsTestServer server(c.identity(), c.protocol);
        server.setHandler([](const HttpsTestServer::Request&) { return HttpsTestServer::Response::json("{}"); });
        PinnedSession session({kLocal}, test::trustingOnly(authority));

        const auto response = fetch(session, c.address(server));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->failure, c.expected);
        EXPECT_FALSE(response->body);
        if (c.connects) {
            EXPECT_FALSE(response->errorText.isEmpty()) << "the TLS layer's own words";
        } else {
            EXPECT_EQ(response->errorText, "The host is not on the allow-list.");
        }
        // A stray request could still be on its way when the failure is reported. Running the loop
        // a little longer gives it time to be counted before the checks for zero.
        test::spinFor(20);
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(server.handshakeCount(), 0);
        if (!c.connects) {
            EXPECT_EQ(server.connectionCount(), 0);
        }
    }
}

// A certificate OpenSSL refuses as too weak is one Qt has no name for ("Unknown
// error"): the refusal names the key or the signature.
TEST_F(PinnedSessionTest, ACertificateTooWeakToTrustIsRefusedForItsKeyOrSignature) {
    using Weakness = TestCertificateAuthority::Weakness;
    const struct {
        Weakness weakness;
        const char* reason;
    } cases[] = {
        {Weakness::rsa1024Key, "The server's certificate was refused: its key is too weak (RSA, 1024 bits)."},
        {Weakness::sha1Signature, "The server's certificate was refused: its signature is too weak (SHA-1)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const test::WeakTlsServer server(authority.issueWeak({kLocal}, c.weakness));
        // Without a listening server the fetch would fail on the connection, and the certificate
        // would never be looked at.
        ASSERT_TRUE(server.isListening());
        PinnedSession session({kLocal}, test::trustingOnly(authority));
        const auto response = fetch(session, server.url("/data"));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->failure, Failure::cancelled);
        EXPECT_EQ(response->errorText, c.reason);
        EXPECT_FALSE(response->body);
    }
}

// The refusal above must come from the session: the legacy server does speak
// TLS 1.1 to a client that accepts it.
TEST_F(PinnedSessionTest, LegacyServerReallySpeaksTLS11) {
    HttpsTestServer server(identity, HttpsTestServer::Protocol::legacyOnly);
    QSslSocket client;
    QSslConfiguration tls = test::trustingOnly(authority);
    tls.setProtocol(QSsl::AnyProtocol);
    // These option names are OpenSSL configuration commands that Qt passes on to its TLS backend,
    // so they work only with the OpenSSL one.
    tls.setBackendConfigurationOption("MinProtocol", "TLSv1");
    // OpenSSL 3 permits TLS 1.1 only at security level 0. Lowering the minimum protocol alone
    // would still leave the handshake failing.
    tls.setBackendConfigurationOption("CipherString", "DEFAULT:@SECLEVEL=0");
    client.setSslConfiguration(tls);
    client.connectToHostEncrypted(kLocal, server.serverPort());
    // The negotiated version is known only once the handshake is complete.
    ASSERT_TRUE(test::spinUntil([&] { return client.isEncrypted(); }));
    // The enumerator is deprecated because nobody should use it; here it is the point.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    EXPECT_EQ(client.sessionProtocol(), QSsl::TlsV1_1);
    QT_WARNING_POP
}

TEST_F(PinnedSessionTest, RedirectsAreFollowedOnlyToAllowedHosts) {
    HttpsTestServer server(identity);
    server.setHandler([&](const HttpsTestServer::Request& request) {
        if (request.path() == "/away") return HttpsTestServer::Response::redirect(server.url("/target", kLoopbackIP));
        if (request.path() == "/relative") return HttpsTestServer::Response::redirect(QUrl("/target"));
        return HttpsTestServer::Response::json(R"({"at":"target"})");
    });

    {
        SCOPED_TRACE("target host off the list");
        PinnedSession session({kLocal}, test::trustingOnly(authority));
        const auto response = fetch(session, server.url("/away"));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->failure, Failure::cancelled);
        EXPECT_EQ(response->errorText, "Redirected to a host that is not on the allow-list.");
        EXPECT_FALSE(response->body);
        test::spinFor(20);
        // The single request is the one for /away itself; a second would mean the redirect had
        // been followed.
        ASSERT_EQ(server.requests().size(), 1);
    }
    {
        SCOPED_TRACE("target host on the list");
        // The same redirect as before, with the address now on the list. The certificate names it
        // as well, so the second handshake succeeds.
        PinnedSession session({kLocal, kLoopbackIP}, test::trustingOnly(authority));
        const auto response = fetch(session, server.url("/away"));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->failure, Failure::none);
        EXPECT_EQ(response->body, QByteArray(R"({"at":"target"})"));
    }
    {
        SCOPED_TRACE("relative target on the same host");
        PinnedSession session({kLocal}, test::trustingOnly(authority));
        const auto response = fetch(session, server.url("/relative"));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->body, QByteArray(R"({"at":"target"})"));
    }
    {
        SCOPED_TRACE("redirect from https to plain http");
        HttpsTestServer downgrading(identity);
        downgrading.setHandler([&](const HttpsTestServer::Request&) {
            QUrl target = downgrading.url("/target");
            target.setScheme("http");
            return HttpsTestServer::Response::redirect(target);
        });
        PinnedSession session({kLocal}, test::trustingOnly(authority));
        const auto response = fetch(session, downgrading.url("/"));
        ASSERT_TRUE(response);
        // The kind of failure is left open here; what counts is that the request fails and hands
        // over no body.
        EXPECT_NE(response->failure, Failure::none);
        EXPECT_FALSE(response->body);
    }
}

TEST_F(PinnedSessionTest, BodiesPastTheLimitAreRefused) {
    constexpr qint64 kLimit = 64 * 1024;
    struct Case {
        const char* name;
        qint64 size;
        // Without a Content-Length the size is unknown beforehand, so the limit has to be applied
        // to the bytes as they arrive.
        bool sendsLength;
        Failure expected;
    };
    // The limit is inclusive: 65536 bytes pass and 65537 are refused.
    const Case cases[] = {
        {"10 MB with Content-Length", 10 * 1024 * 1024, true, Failure::tooLarge},
        {"10 MB delimited by close", 10 * 1024 * 1024, false, Failure::tooLarge},
        {"one byte past the limit", kLimit + 1, false, Failure::tooLarge},
        {"exactly the limit", kLimit, false, Failure::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpsTestServer server(identity);
        server.setHandler([&](const HttpsTestServer::Request&) {
            HttpsTestServer::Response response = HttpsTestServer::Response::json(QByteArray(c.size, 'x'));
            response.sendsLength = c.sendsLength;
            return response;
        });
        PinnedSession session({kLocal}, test::trustingOnly(authority));
        // The limits start with the deadline in milliseconds, followed by the largest body in
        // bytes.
        const auto response = fetch(session, server.url("/big"), {15'000, kLimit});
        ASSERT_TRUE(response);
        EXPECT_EQ(response->failure, c.expected);
        // A body over the limit is withheld entirely; the caller never gets a truncated one.
        EXPECT_EQ(response->body.has_value(), c.expected == Failure::none);
        EXPECT_EQ(response->errorText, c.expected == Failure::none ? "" : "The answer is larger than allowed.");
        if (response->body) {
            EXPECT_EQ(response->body->size(), c.size);
        }
    }
}

TEST_F(PinnedSessionTest, ServerThatNeverAnswersTimesOut) {
    HttpsTestServer server(identity);
    server.setHandler([](const HttpsTestServer::Request&) { return HttpsTestServer::Response::silent(); });
    PinnedSession session({kLocal}, test::trustingOnly(authority));

    // The deadline has to be shorter than the ten seconds fetch() waits, or the helper would give
    // up first and return nothing.
    const auto response = fetch(session, server.url("/"), {test::kRunOutDeadlineMs, 1 << 20});
    ASSERT_TRUE(response);
    EXPECT_EQ(response->failure, Failure::timedOut);
    EXPECT_EQ(response->errorText, "The request timed out.");
    EXPECT_FALSE(response->body);
    // The request did arrive, so the time ran out waiting for the answer and not while connecting.
    EXPECT_EQ(server.requests().size(), 1);
}

// Downloads a file and runs the event loop until its answer arrives.
std::optional<PinnedSession::Response> download(PinnedSession& session, const QUrl& url, const QString& path,
                                                PinnedSession::Limits limits) {
    QObject receiver;
    std::optional<PinnedSession::Response> result;
    session.download(
        url, path, &receiver, nullptr, [&](const PinnedSession::Response& r) { result = r; }, limits);
    // Waits longer than the 60 second deadline used below, so the session's own verdict comes
    // before the helper gives up.
    test::spinUntil([&] { return result.has_value(); }, 90'000);
    return result;
}

// An encoded file is saved as it came, never grown by decoding.
TEST_F(PinnedSessionTest, ADownloadIsSavedAsItCame) {
    // 32 KiB of zeros, gzipped.
    const QByteArray gzipped = QByteArray::fromBase64(
        "H4sIAP+CI2sC/+3BAQEAAACAkP6v7ggKAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAABim/B8BAIAAAA==");
    HttpsTestServer server(identity);
    server.setHandler([&](const HttpsTestServer::Request&) {
        return HttpsTestServer::Response{200, {{"Content-Encoding", "gzip"}}, gzipped};
    });
    PinnedSession session({kLocal}, test::trustingOnly(authority));
    QTemporaryDir folder;
    const QString path = folder.path() + "/file";

    const auto response = download(session, server.url("/file"), path, {15'000, 1 << 20});
    ASSERT_TRUE(response);
    EXPECT_EQ(response->failure, Failure::none);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Decoding would have left 32768 zero bytes in the file instead of the short gzip data.
    EXPECT_EQ(file.readAll(), gzipped);
    ASSERT_EQ(server.requests().size(), 1);
    // The session asks for an unencoded answer, but this server encodes regardless, so the header
    // alone would not keep the file as it came.
    EXPECT_EQ(server.requests()[0].headers.value("accept-encoding"), "identity");
}

// A transfer too slow for its limits ends early, the file that was there
// whole and no part of the new one beside it; one fast enough, however long
// its body, goes on and replaces it.
TEST_F(PinnedSessionTest, ATransferWithTooLittleProgressEndsAsStalled) {
    const struct {
        const char* name;
        HttpsTestServer::Response answer;
        Failure expected;
    } cases[] = {
        {"a byte every 50 ms", HttpsTestServer::Response{200, {}, QByteArray(4096, 'x'), true, true, 50},
         Failure::timedOut},
        {"no answer", HttpsTestServer::Response::silent(), Failure::timedOut},
        {"the whole body at once", HttpsTestServer::Response{200, {}, QByteArray(4096, 'x')}, Failure::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpsTestServer server(identity);
        server.setHandler([&](const HttpsTestServer::Request&) { return c.answer; });
        PinnedSession session({kLocal}, test::trustingOnly(authority));
        QTemporaryDir folder;
        // A quick window with a small need: only a trickle or silence falls
        // short. The deadline is only a failsafe.
        PinnedSession::Limits limits{60'000, 1 << 20, 3000, 1024};
        // In a window of 3000 ms the trickle brings about 3000 / 50 = 60 bytes, far below the 1024
        // needed, and silence brings none. The case that must succeed gets a wider window, so a
        // slow start is not taken for a stall.
        if (c.expected == Failure::none) limits.stallMs = 10'000;
        const QString path = folder.path() + "/file";
        // An existing file shows both outcomes: a stalled transfer must leave these bytes alone,
        // and a finished one must replace them.
        writeFile(path, "the file before");
        const auto response = download(session, server.url("/file"), path, limits);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->failure, c.expected);
        // A stall and a passed deadline share Failure::timedOut, so only the text shows that the
        // stall rule ended the transfer.
        EXPECT_EQ(response->errorText, c.expected == Failure::none ? "" : "The transfer stalled.");
        EXPECT_EQ(readFile(path), c.expected == Failure::none ? c.answer.body : QByteArray("the file before"));
        // Hidden files are listed too, so a partial download left under a dotted name would also
        // show up.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"file"});
    }
}

TEST_F(PinnedSessionTest, AnswerIsDroppedWhenTheReceiverIsGone) {
    HttpsTestServer server(identity);
    server.setHandler([](const HttpsTestServer::Request&) { return HttpsTestServer::Response::json("{}"); });
    PinnedSession session({kLocal}, test::trustingOnly(authority));

    bool called = false;
    // Held by pointer so that it can be destroyed while both requests are still pending.
    auto receiver = std::make_unique<QObject>();
    session.get(server.url("/"), receiver.get(), [&](const PinnedSession::Response&) { called = true; });
    // This address is off the allow-list, so the pair covers both an answer from the network and a
    // refusal by the session itself.
    session.get(server.url("/", kLoopbackIP), receiver.get(), [&](const PinnedSession::Response&) { called = true; });
    // The event loop has not run since the calls. A refusal reported from inside get() would
    // already have set the flag, so the test also requires refusals to be delivered later.
    receiver.reset();
    // Only the localhost request can reach the server, and it does so although its receiver is
    // gone.
    ASSERT_TRUE(test::spinUntil([&] { return server.requests().size() == 1; }));
    // Gives the server's answer time to travel back; checking at once would pass even if the
    // callback were still to come.
    test::spinFor(200);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace vantle
