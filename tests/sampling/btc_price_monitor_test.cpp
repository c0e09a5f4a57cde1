/*
 * Tests the Bitcoin price monitor at two levels: its answer parser and default address directly,
 * and its polling against an HTTPS server on loopback. In the fixture, each request is answered
 * with whatever the shared response holds at that moment, so a test sets it before it asks.
 * Requests are counted at the server, while results are read from the monitor's snapshot and its
 * change signal. Arrival of a request does not mean its answer has been read, so tests that depend
 * on the outcome wait for the monitor's state as well.
 */
#include "sampling/btc_price_monitor.h"

#include "support/event_loop.h"
#include "support/loopback_https.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vantle {
namespace {

using test::HttpsTestServer;
using namespace std::chrono_literals;

// A CoinGecko simple-price answer as the service writes it.
const QByteArray kAnswer = R"({"bitcoin":{"usd":67234.12,"usd_24h_change":-1.8427}})";

// An empty expected price means the whole answer must be rejected; an empty change beside a price
// means that just the change is missing or unusable.
TEST(BTCPriceMonitorAnswer, ReadsOnlyTheExpectedShape) {
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<double> price;
        std::optional<double> change;
    };
    // The two values are judged differently: a bad price rejects the answer, while a change
    // written as a string is dropped and the price kept. 1e999 is valid JSON syntax but exceeds
    // the largest double, about 1.8e308. 0.001 marks the low side: small prices pass, zero and
    // negative ones do not.
    const Case cases[] = {
        {"price and change", kAnswer, 67234.12, -1.8427},
        {"price written as an integer", R"({"bitcoin":{"usd":67000,"usd_24h_change":2}})", 67000.0, 2.0},
        {"no change", R"({"bitcoin":{"usd":100.5}})", 100.5, std::nullopt},
        {"change as a string", R"({"bitcoin":{"usd":100.5,"usd_24h_change":"1.2"}})", 100.5, std::nullopt},
        {"extra members are ignored", R"({"ethereum":{"usd":1},"bitcoin":{"usd":3,"eur":2}})", 3.0, std::nullopt},
        {"price as a string", R"({"bitcoin":{"usd":"67234.12","usd_24h_change":1}})", std::nullopt, std::nullopt},
        {"price null", R"({"bitcoin":{"usd":null}})", std::nullopt, std::nullopt},
        {"price negative", R"({"bitcoin":{"usd":-64000,"usd_24h_change":1}})", std::nullopt, std::nullopt},
        {"price zero", R"({"bitcoin":{"usd":0}})", std::nullopt, std::nullopt},
        {"price below a cent", R"({"bitcoin":{"usd":0.001}})", 0.001, std::nullopt},
        {"price out of range", R"({"bitcoin":{"usd":1e999}})", std::nullopt, std::nullopt},
        {"no usd", R"({"bitcoin":{"eur":61000}})", std::nullopt, std::nullopt},
        {"bitcoin not an object", R"({"bitcoin":67234.12})", std::nullopt, std::nullopt},
        {"no bitcoin", R"({"error":"coin not found"})", std::nullopt, std::nullopt},
        {"top level array", R"([{"bitcoin":{"usd":1}}])", std::nullopt, std::nullopt},
        {"HTML error page", "<html><body><h1>429 Too Many Requests</h1></body></html>", std::nullopt, std::nullopt},
        {"truncated JSON", R"({"bitcoin":{"usd":67234)", std::nullopt, std::nullopt},
        {"empty body", "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto quote = BTCPriceMonitor::parseAnswer(c.body);
        // Fatal, because the lines below dereference both optionals; once they agree, testing one
        // of them is enough.
        ASSERT_EQ(quote.has_value(), c.price.has_value());
        if (!quote) continue;
        EXPECT_EQ(quote->priceUSD, *c.price);
        EXPECT_EQ(quote->change24h, c.change);
    }
}

TEST(BTCPriceMonitorAnswer, DefaultAddressIsTheSimplePriceRequestOnAnAllowedHost) {
    const QUrl url = BTCPriceMonitor::defaultURL();
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.path(), "/api/v3/simple/price");
    const QUrlQuery query(url);
    // The items are compared as a list, so their order in the address is fixed too, not just their
    // values.
    EXPECT_EQ(query.queryItems(), (QList<QPair<QString, QString>>{
                                      {"ids", "bitcoin"}, {"vs_currencies", "usd"}, {"include_24hr_change", "true"}}));
    EXPECT_TRUE(PinnedSession(PinnedSession::defaultAllowedHosts()).isAllowed(url));
}

// A price service on loopback whose answer the test chooses.
class BTCPriceMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler reads the response at each request, so assigning a new one changes the
        // answers from the next request on without touching the server.
        loopback.server.setHandler([this](const HttpsTestServer::Request&) { return next; });
    }
    // Interval and deadline can be shortened for a test, but the body limit stays the monitor's
    // own. The monitor works through the fixture's session, so it must be destroyed before the
    // fixture; as a local of the test body it is.
    std::unique_ptr<BTCPriceMonitor> makeMonitor(std::chrono::milliseconds interval = BTCPriceMonitor::kPollInterval,
                                                 int deadlineMs = BTCPriceMonitor::kAnswerLimits.timeoutMs) {
        return std::make_unique<BTCPriceMonitor>(
            loopback.session, loopback.onServer(BTCPriceMonitor::defaultURL()), interval,
            PinnedSession::Limits{deadlineMs, BTCPriceMonitor::kAnswerLimits.maxBodyBytes});
    }
    qsizetype requestCount() const { return loopback.server.requests().size(); }
    // One question is open at a time: asks once the one before has ended (a
    // silent one at its deadline), so answers are read in the order asked.
    bool askOnceTheLastHasEnded(BTCPriceMonitor& monitor) {
        // Calling fetch() on every pass works because it sends nothing while a question is open:
        // the passes are idle until the previous one ends, then one gets through and raises the
        // count. On return the new request has reached the server, but its answer may still be on
        // the way.
        const qsizetype before = requestCount();
        return test::spinUntil([&] {
            monitor.fetch();
            return requestCount() > before;
        });
    }

    test::LoopbackHttps loopback;
    HttpsTestServer::Response next = HttpsTestServer::Response::json(kAnswer);
};

TEST_F(BTCPriceMonitorTest, StartAsksAtOncePublishesBothValuesTogetherAndStartsOnce) {
    auto monitor = makeMonitor();
    QList<BTCPriceSnapshot> notices;
    // Takes the snapshot inside the slot, so a notice sent with just one of the two values set
    // would show up in the list.
    QObject::connect(monitor.get(), &BTCPriceMonitor::snapshotChanged, [&] { notices << monitor->snapshot(); });

    monitor->start();
    monitor->start();
    EXPECT_TRUE(monitor->isRunning());
    ASSERT_TRUE(test::spinUntil([&] { return monitor->priceUSD().has_value(); }));
    // Gives a second request, had the repeated start sent one, time to reach the server before the
    // count is checked.
    test::spinFor(100);

    ASSERT_EQ(requestCount(), 1);
    EXPECT_EQ(loopback.server.requests()[0].target,
              "/api/v3/simple/price?ids=bitcoin&vs_currencies=usd&include_24hr_change=true");
    // Price, 24-hour change and stale mark, in a single notice.
    EXPECT_EQ(notices, (QList<BTCPriceSnapshot>{{67234.12, -1.8427, false}}));
}

TEST_F(BTCPriceMonitorTest, AsksAgainEveryIntervalUntilStopped) {
    auto monitor = makeMonitor(50ms);
    monitor->start();
    // The first request goes out at the start and the others follow at the interval, so three take
    // about 100 ms.
    ASSERT_TRUE(test::spinUntil([&] { return requestCount() >= 3; }));
    monitor->stop();
    EXPECT_FALSE(monitor->isRunning());
    // A request sent just before the stop may still arrive, however late the
    // server gets to it; then the server stays quiet, which asking every
    // 50 ms never would for 300 ms.
    qsizetype seen = requestCount();
    QElapsedTimer quiet;
    quiet.start();
    EXPECT_TRUE(test::spinUntil(
        [&] {
            if (requestCount() != seen) {
                seen = requestCount();
                quiet.restart();
            }
            // 300 ms is six intervals of 50 ms. Each late arrival restarts the clock, so only an
            // unbroken quiet stretch ends the wait.
            return quiet.elapsed() >= 300;
        },
        10000))
        << "asked again after the stop";
}

// A service that keeps a question open is not asked again at every round:
// only once its deadline has ended it.
TEST_F(BTCPriceMonitorTest, AQuestionStillOpenIsNotAskedAgain) {
    next = HttpsTestServer::Response::silent();
    auto monitor = makeMonitor(20ms, 2000);
    monitor->start();
    ASSERT_TRUE(test::spinUntil([&] { return requestCount() == 1; }));
    // Past a dozen rounds, well before the deadline.
    ASSERT_TRUE(test::spinPastTimersDueWithin(250));
    EXPECT_EQ(requestCount(), 1);
    // The second request shows that the deadline frees the monitor: an unanswered question delays
    // the polling but does not end it.
    ASSERT_TRUE(test::spinUntil([&] { return requestCount() == 2; }));
}

TEST_F(BTCPriceMonitorTest, AnAnswerOfKilobytesIsNotRead) {
    for (const auto& [padding, failure] :
         {std::pair{0, PinnedSession::Failure::none}, {64 * 1024, PinnedSession::Failure::tooLarge}}) {
        // Trailing spaces leave the JSON valid, so the 65536 extra bytes are the one difference
        // between the two rounds and size alone must cause the failure.
        next = HttpsTestServer::Response::json(kAnswer + QByteArray(padding, ' '));
        std::optional<PinnedSession::Response> answer;
        // Asks the session directly with the monitor's limits, because the response names the kind
        // of failure, which the monitor's snapshot does not show.
        loopback.session.get(
            loopback.onServer(BTCPriceMonitor::defaultURL()), &loopback.session,
            [&answer](const PinnedSession::Response& response) { answer = response; }, BTCPriceMonitor::kAnswerLimits);
        ASSERT_TRUE(test::spinUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->failure, failure) << padding;
    }
}

TEST_F(BTCPriceMonitorTest, StopWhenNotStartedChangesNothing) {
    auto monitor = makeMonitor();
    monitor->stop();
    EXPECT_FALSE(monitor->isRunning());
    test::spinFor(50);
    EXPECT_EQ(requestCount(), 0);
    EXPECT_FALSE(monitor->priceUSD());
}

TEST_F(BTCPriceMonitorTest, AnAnswerAlreadyAskedForStillPublishesAfterStop) {
    auto monitor = makeMonitor();
    monitor->start();
    // Stopping ends the polling but does not cancel the question that start() has just sent.
    monitor->stop();
    ASSERT_TRUE(test::spinUntil([&] { return monitor->priceUSD().has_value(); }));
    EXPECT_EQ(monitor->priceUSD(), 67234.12);
}

TEST_F(BTCPriceMonitorTest, FailedAnswersKeepTheLastValues) {
    // The last failure below never answers, so the deadline has to run out within the test for the
    // next question to be sent.
    auto monitor = makeMonitor(BTCPriceMonitor::kPollInterval, test::kRunOutDeadlineMs);
    monitor->fetch();
    ASSERT_TRUE(test::spinUntil([&] { return monitor->priceUSD().has_value(); }));

    HttpsTestServer::Response hugeUnsized = HttpsTestServer::Response::json(QByteArray(10 * 1024 * 1024, ' '));
    // Without a declared length the size limit cannot be applied from the headers; it has to take
    // effect while the body is arriving.
    hugeUnsized.sendsLength = false;
    const std::pair<const char*, HttpsTestServer::Response> failures[] = {
        {"HTML error page", HttpsTestServer::Response::html("<h1>502 Bad Gateway</h1>", 502)},
        {"not JSON", HttpsTestServer::Response::json("bitcoin: 1")},
        {"wrong shape", HttpsTestServer::Response::json(R"({"bitcoin":[67000]})")},
        {"number as a string", HttpsTestServer::Response::json(R"({"bitcoin":{"usd":"1"}})")},
        {"10 MB body", hugeUnsized},
        {"never answers", HttpsTestServer::Response::silent()},
    };
    QList<BTCPriceSnapshot> notices;
    // Connected after the first price has arrived, so the list starts with what the failures
    // cause.
    QObject::connect(monitor.get(), &BTCPriceMonitor::snapshotChanged, [&] { notices << monitor->snapshot(); });
    for (const auto& [name, response] : failures) {
        SCOPED_TRACE(name);
        next = response;
        // Returns once this response has been requested, which requires the previous one to have
        // ended. The checks below therefore cover the earlier failures for certain, and the last
        // failure is settled by the question after the loop.
        ASSERT_TRUE(askOnceTheLastHasEnded(*monitor));
        EXPECT_EQ(monitor->priceUSD(), 67234.12);
        EXPECT_EQ(monitor->change24h(), -1.8427);
    }

    // The next good answer publishes again, a missing change included.
    next = HttpsTestServer::Response::json(R"({"bitcoin":{"usd":70000}})");
    ASSERT_TRUE(askOnceTheLastHasEnded(*monitor));
    ASSERT_TRUE(test::spinUntil([&] { return monitor->priceUSD() == 70000.0; }));
    EXPECT_FALSE(monitor->change24h());
    // The failures only marked the price stale, once.
    EXPECT_EQ(notices, (QList<BTCPriceSnapshot>{{67234.12, -1.8427, true}, {70000.0, std::nullopt, false}}));
}

// A price the service stops renewing is kept, marked from the second failed
// poll on, and the next good answer is current again.
TEST_F(BTCPriceMonitorTest, APriceOlderThanTwoFailedPollsIsStale) {
    auto monitor = makeMonitor();
    monitor->fetch();
    ASSERT_TRUE(test::spinUntil([&] { return monitor->priceUSD().has_value(); }));
    next = HttpsTestServer::Response::html("<h1>403 Forbidden</h1>", 403);
    struct Step {
        int failedPolls;
        bool stale;
        const char* shown;
    };
    // The first failure leaves the price current, the second marks it, and the third changes
    // nothing more. The text drops the decimals of 67234.12 and shows staleness as a question
    // mark.
    const Step steps[] = {{1, false, "$67234"}, {2, true, "$67234?"}, {3, true, "$67234?"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.failedPolls);
        ASSERT_TRUE(askOnceTheLastHasEnded(*monitor));
        // The request has arrived but the failure may not have been counted yet; the stale mark is
        // settled once the question has ended.
        ASSERT_TRUE(test::spinUntil([&] { return !monitor->isAsking(); }));
        EXPECT_EQ(monitor->isStale(), step.stale);
        EXPECT_EQ(monitor->priceUSD(), 67234.12);
        EXPECT_EQ(BTCPriceMonitor::priceText(monitor->snapshot()), step.shown);
    }
    next = HttpsTestServer::Response::json(kAnswer);
    ASSERT_TRUE(askOnceTheLastHasEnded(*monitor));
    ASSERT_TRUE(test::spinUntil([&] { return !monitor->isStale(); }));
    EXPECT_EQ(BTCPriceMonitor::priceText(monitor->snapshot()), "$67234");
}

TEST_F(BTCPriceMonitorTest, FailuresBeforeAnyPriceMarkNothing) {
    next = HttpsTestServer::Response::html("<h1>502 Bad Gateway</h1>", 502);
    auto monitor = makeMonitor();
    // Three failures pass the threshold of two, so a price, had there been one, would be stale by
    // now.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(askOnceTheLastHasEnded(*monitor));
    ASSERT_TRUE(test::spinUntil([&] { return !monitor->isAsking(); }));
    // With nothing to mark, the snapshot stays equal to a default one, stale flag included, and
    // its text is empty rather than a lone question mark.
    EXPECT_EQ(monitor->snapshot(), BTCPriceSnapshot{});
    EXPECT_EQ(BTCPriceMonitor::priceText(monitor->snapshot()), "");
}

// Once the last answer shows, every one before it was read, and none showed.
TEST_F(BTCPriceMonitorTest, ErrorPagesAndImpossiblePricesKeepTheLastPrice) {
    auto monitor = makeMonitor();
    monitor->fetch();
    ASSERT_TRUE(test::spinUntil([&] { return monitor->priceUSD().has_value(); }));
    QList<double> shown;
    QObject::connect(monitor.get(), &BTCPriceMonitor::snapshotChanged, [&] {
        // Repeated failures also send a notice when the old price turns stale; filtering out that
        // price leaves just the newly shown ones.
        if (monitor->priceUSD() != 67234.12) shown << *monitor->priceUSD();
    });
    // The first three bodies would parse as a price of 12000, so the HTTP status alone has to rule
    // them out. The negative price comes with a good status and has to fail on its value.
    const std::pair<const char*, HttpsTestServer::Response> answers[] = {
        {"a price on a 500", HttpsTestServer::Response::json(R"({"bitcoin":{"usd":12000}})", 500)},
        {"a price on a 404", HttpsTestServer::Response::json(R"({"bitcoin":{"usd":12000}})", 404)},
        {"a price on a redirect", HttpsTestServer::Response::json(R"({"bitcoin":{"usd":12000}})", 302)},
        {"a negative price", HttpsTestServer::Response::json(R"({"bitcoin":{"usd":-64000}})")},
        {"the next good answer", HttpsTestServer::Response::json(R"({"bitcoin":{"usd":70000}})")},
    };
    for (const auto& [name, response] : answers) {
        SCOPED_TRACE(name);
        next = response;
        ASSERT_TRUE(askOnceTheLastHasEnded(*monitor));
    }
    ASSERT_TRUE(test::spinUntil([&] { return !shown.isEmpty(); }));
    // A single entry shows that neither 12000 nor -64000 was published on the way to 70000.
    EXPECT_EQ(shown, QList<double>{70000});
}

TEST_F(BTCPriceMonitorTest, RefusedServerCertificateChangesNothing) {
    // The certificate names localhost, the host used in the address below, so a name mismatch is
    // not what gets it refused: it is self-signed.
    HttpsTestServer impostor(test::TestCertificateAuthority::selfSigned({"localhost"}));
    impostor.setHandler([](const HttpsTestServer::Request&) { return HttpsTestServer::Response::json(kAnswer); });
    QUrl url = BTCPriceMonitor::defaultURL();
    url.setHost("localhost");
    url.setPort(impostor.serverPort());
    BTCPriceMonitor monitor(loopback.session, url);

    monitor.fetch();
    // A connection shows that the monitor really tried. Without this wait, the empty request list
    // below would also pass if nothing had been sent yet.
    ASSERT_TRUE(test::spinUntil([&] { return impostor.connectionCount() > 0; }));
    test::spinFor(200);
    // The refusal comes during the TLS handshake, before any HTTP request is sent, so the server
    // sees a connection but no request.
    EXPECT_TRUE(impostor.requests().isEmpty());
    EXPECT_FALSE(monitor.priceUSD());
    EXPECT_FALSE(monitor.change24h());
}

}  // namespace
}  // namespace vantle
