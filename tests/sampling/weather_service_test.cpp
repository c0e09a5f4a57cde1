/*
 * Exercises the weather lookup from raw answers to the published snapshot. The first tests feed
 * the static parsers, address builders and key functions from tables. The fixture then puts both
 * services on one loopback HTTPS server with a clock moved by hand. A lookup asks for the
 * location, uses its coordinates to ask for the forecast, then publishes a snapshot and caches it
 * under the network's name. A failure at either step keeps the last snapshot and starts a growing
 * wait. Request deadlines run in real time, while cache age and retry waits follow the test clock.
 */
#include "sampling/weather_service.h"

#include "foundation/visible_text.h"
#include "platform/user_defaults.h"
#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/hostile_names.h"
#include "support/loopback_https.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace vantle {
namespace {

using test::HttpsTestServer;
using Snapshot = WeatherService::Snapshot;
using namespace std::chrono_literals;

// The answers as the two services write them.
const QByteArray kLocationAnswer =
    R"({"ip":"203.0.113.7","network":"203.0.113.0/24","version":"IPv4","city":"Zürich","region":"Zurich",)"
    R"("country_name":"Switzerland","latitude":47.3667,"longitude":8.55,"timezone":"Europe/Zurich"})";
// Its coordinates differ a little from those of the location answer, so a test can tell which ones
// were used. The snapshot takes only the current temperature and weather code from here.
const QByteArray kForecastAnswer =
    R"({"latitude":47.36,"longitude":8.54,"generationtime_ms":0.03,"utc_offset_seconds":7200,)"
    R"("timezone":"Europe/Zurich","timezone_abbreviation":"CEST","elevation":409.0,)"
    R"("current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"°C","weather_code":"wmo code"},)"
    R"("current":{"time":"2024-06-01T12:00","interval":900,"temperature_2m":21.3,"weather_code":61}})";
// What the two answers add up to: the city from the location, 21.3 from the forecast, and weather
// code 61, which reads as Rain.
const Snapshot kZurichRain{"Zürich", 21.3, "Rain"};

// The table checks the ends of the code groups and the gaps between them: 67 is still Rain, 68
// belongs to no group and gives the neutral "Weather". Negative and huge codes end there too.
TEST(WeatherServiceCondition, FollowsTheWeatherCodeTable) {
    // clang-format off
    const std::pair<qint64, const char*> cases[] = {
        {0, "Clear"},    {1, "Partly cloudy"}, {2, "Partly cloudy"}, {3, "Partly cloudy"}, {4, "Weather"},
        {45, "Fog"},     {46, "Weather"},      {48, "Fog"},          {50, "Weather"},       {51, "Rain"},
        {67, "Rain"},    {68, "Weather"},      {71, "Snow"},         {77, "Snow"},          {80, "Showers"},
        {82, "Showers"}, {85, "Weather"},      {95, "Storm"},        {96, "Storm"},         {99, "Storm"},
        {100, "Weather"}, {-1, "Weather"},     {1'000'000'000'000, "Weather"},
    };
    // clang-format on
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(WeatherService::conditionText(code), QString(text)) << code;
    }
}

TEST(WeatherServiceAnswers, LocationNeedsBothCoordinatesAsNumbers) {
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<WeatherService::Location> expected;
    };
    // A missing or null city is replaced by a general name, but a coordinate is never guessed:
    // without two finite JSON numbers there is no location. The number 1e999 is beyond what a
    // double holds. The overlong city is cut to 119 letters plus an ellipsis, 120 characters in
    // all.
    const Case cases[] = {
        {"the service's answer", kLocationAnswer, WeatherService::Location{"Zürich", 47.3667, 8.55}},
        {"no city", R"({"latitude":1.5,"longitude":-2})", WeatherService::Location{"Your location", 1.5, -2}},
        {"city null", R"({"city":null,"latitude":1,"longitude":2})", WeatherService::Location{"Your location", 1, 2}},
        {"a city of 10,000 letters", R"({"city":")" + QByteArray(10'000, 'Z') + R"(","latitude":1,"longitude":2})",
         WeatherService::Location{QString(119, 'Z') + "\u2026", 1, 2}},
        {"no longitude", R"({"city":"Bern","latitude":46.9})", std::nullopt},
        {"latitude as a string", R"({"city":"Bern","latitude":"46.9","longitude":7.4})", std::nullopt},
        {"longitude out of range", R"({"latitude":46.9,"longitude":1e999})", std::nullopt},
        {"rate-limit answer", R"({"error":true,"reason":"RateLimited","message":"Visit ipapi.co"})", std::nullopt},
        {"array", R"([47.3667, 8.55])", std::nullopt},
        {"HTML error page", "<!DOCTYPE html><html><body>503 Service Unavailable</body></html>", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto location = WeatherService::parseLocation(c.body);
        // Stops this test when only one side has a value; after it, the single check of location
        // also covers the expected value read below.
        ASSERT_EQ(location.has_value(), c.expected.has_value());
        if (!location) continue;
        EXPECT_EQ(location->city, c.expected->city);
        EXPECT_EQ(location->latitude, c.expected->latitude);
        EXPECT_EQ(location->longitude, c.expected->longitude);
    }
}

// The city is a name a web host picked: shown on one line, nothing turned, at a name's length.
TEST(WeatherServiceAnswers, ACityNamedToMisleadIsANameAsItIsStored) {
    for (const QString& city : test::hostileNames("Zürich-")) {
        SCOPED_TRACE(city.toStdString());
        // Built with QJsonDocument rather than by joining strings, so quotes and control
        // characters in a hostile name are escaped and the body stays valid JSON. What is tested
        // is then the name and not a broken answer.
        const QByteArray body = QJsonDocument(QJsonObject{{"city", city}, {"latitude", 1}, {"longitude", 2}}).toJson();
        const auto location = WeatherService::parseLocation(body);
        ASSERT_TRUE(location);
        EXPECT_EQ(location->city, VisibleText::name(city));
        EXPECT_TRUE(location->city.startsWith("Zürich-"));
        EXPECT_FALSE(test::turnsOrBreaks(location->city));
        EXPECT_LE(location->city.size(), 120);
    }
}

TEST(WeatherServiceAnswers, ForecastNeedsTheCurrentTemperatureAsANumber) {
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<Snapshot> expected;
    };
    // The accepted range runs from -100 to 70 degrees, both ends included: 70 passes and 70.5 does
    // not. The temperature is required, but the weather code is not: one that is missing,
    // fractional or a string counts as 0 and reads as "Clear".
    const Case cases[] = {
        {"the service's answer", kForecastAnswer, kZurichRain},
        {"no weather code", R"({"current":{"temperature_2m":-3.5}})", Snapshot{"Bern", -3.5, "Clear"}},
        {"temperature as an integer", R"({"current":{"temperature_2m":20,"weather_code":2}})",
         Snapshot{"Bern", 20.0, "Partly cloudy"}},
        {"fractional weather code", R"({"current":{"temperature_2m":1,"weather_code":95.5}})",
         Snapshot{"Bern", 1, "Clear"}},
        {"weather code as a string", R"({"current":{"temperature_2m":1,"weather_code":"95"}})",
         Snapshot{"Bern", 1, "Clear"}},
        // What the Earth has seen, and a little more, is a temperature; beyond is a broken host.
        {"coldest on record", R"({"current":{"temperature_2m":-89.2}})", Snapshot{"Bern", -89.2, "Clear"}},
        {"hottest on record", R"({"current":{"temperature_2m":56.7}})", Snapshot{"Bern", 56.7, "Clear"}},
        {"as hot as is taken", R"({"current":{"temperature_2m":70}})", Snapshot{"Bern", 70, "Clear"}},
        {"past the hottest taken", R"({"current":{"temperature_2m":70.5}})", std::nullopt},
        {"as cold as is taken", R"({"current":{"temperature_2m":-100}})", Snapshot{"Bern", -100, "Clear"}},
        {"past the coldest taken", R"({"current":{"temperature_2m":-100.5}})", std::nullopt},
        {"all but zero", R"({"current":{"temperature_2m":1e-300}})", Snapshot{"Bern", 1e-300, "Clear"}},
        {"colder than anywhere", R"({"current":{"temperature_2m":-500}})", std::nullopt},
        {"hotter than anywhere", R"({"current":{"temperature_2m":1e300}})", std::nullopt},
        {"temperature as a string", R"({"current":{"temperature_2m":"21.3","weather_code":61}})", std::nullopt},
        {"temperature null", R"({"current":{"temperature_2m":null}})", std::nullopt},
        {"no current", R"({"latitude":47.36,"longitude":8.54})", std::nullopt},
        {"current not an object", R"({"current":[21.3,61]})", std::nullopt},
        {"error answer", R"({"error":true,"reason":"Latitude must be in range of -90 to 90°."})", std::nullopt},
        {"not JSON", "Service Unavailable", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The forecast names no city, so the caller passes in the one from the location answer.
        // Cases that expect no snapshot pass "Bern" just to fill the argument.
        EXPECT_EQ(WeatherService::parseForecast(c.body, c.expected ? c.expected->city : "Bern"), c.expected);
    }
}

TEST(WeatherServiceAddresses, ForecastQueryWritesCoordinatesInShortestPlainForm) {
    const QUrl service("https://forecast.example:8443");
    // Each number is written with as few digits as still read back to the same double, without an
    // exponent and with at least one decimal. So 47 becomes 47.0, 1e-5 becomes 0.00001, and 0.1 +
    // 0.2 needs all of its 17 digits.
    const std::tuple<double, double, const char*> cases[] = {
        {47.3667, 8.55, "latitude=47.3667&longitude=8.55"},
        {47.0, -122.0, "latitude=47.0&longitude=-122.0"},
        {0.1 + 0.2, 1e-5, "latitude=0.30000000000000004&longitude=0.00001"},
    };
    for (const auto& [latitude, longitude, coordinates] : cases) {
        const QUrl url = WeatherService::forecastURL(service, latitude, longitude);
        EXPECT_EQ(url.toString(), QString("https://forecast.example:8443/v1/forecast?") + coordinates +
                                      "&current=temperature_2m,weather_code&timezone=auto");
    }
    // Without a service address the result is an empty URL, not a bare path with a query.
    EXPECT_TRUE(WeatherService::forecastURL(QUrl(), 1, 2).isEmpty());
}

TEST(WeatherServiceAddresses, DefaultServicesAreOnTheSessionsList) {
    const PinnedSession session(PinnedSession::defaultAllowedHosts());
    const auto endpoints = WeatherService::defaultEndpoints();
    QUrl location = endpoints.location;
    // The endpoint holds just the base address; the path is set here to match the one the service
    // asks for.
    location.setPath("/json/");
    EXPECT_TRUE(session.isAllowed(location));
    EXPECT_TRUE(session.isAllowed(WeatherService::forecastURL(endpoints.forecast, 1, 2)));
}

// A Wi-Fi name wins over the interface. The "wired-" prefix marks a key made from an interface. A
// dash in place of the interface means there is none, and the empty key that results is what
// fetchLocation treats as no network.
TEST(WeatherServiceKeys, NetworkKeyIsTheWifiNameElseTheWiredInterface) {
    EXPECT_EQ(WeatherService::networkKey("Café Net", "wlan0"), "Café Net");
    EXPECT_EQ(WeatherService::networkKey("", "eth0"), "wired-eth0");
    EXPECT_EQ(WeatherService::networkKey("", "—"), "");
    EXPECT_EQ(WeatherService::networkKey("", ""), "");
}

TEST(WeatherServiceKeys, WifiNamesCannotChangeTheCacheKeysShape) {
    // These names hold characters that mean something in a dotted key, in JSON or in a path. Hex
    // digits of the UTF-8 bytes keep them all out of the key.
    const QString names[] = {"home", "home.lan", "x\"}, {\"kelvas.ui.accent", "../..", "Café ☕", "a b\tc\n"};
    const QRegularExpression shape("^kelvas\\.weather\\.[0-9a-f]+$");
    QSet<QString> keys;
    for (const QString& name : names) {
        const QString key = WeatherService::cacheKey(name);
        EXPECT_TRUE(shape.match(key).hasMatch()) << key.toStdString();
        // The prefix "kelvas.weather." is 15 characters long, so the rest is the hex part. That it
        // decodes back to the name proves nothing was lost, and so two different names cannot
        // share a cache entry.
        EXPECT_EQ(QString::fromUtf8(QByteArray::fromHex(key.mid(15).toLatin1())), name);
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), std::size(names));
    EXPECT_EQ(WeatherService::cacheKey("home.lan"), "kelvas.weather.686f6d652e6c616e");
}

// Both services on one loopback server, a clock the test moves, and empty defaults.
class WeatherServiceTest : public test::DefaultsSandbox {
protected:
    // The handler reads the location and forecast members at each request, so a test changes the
    // next answer by assigning to them. onForecast runs before the forecast answer is returned,
    // which lets a test act while that request is still open.
    void SetUp() override {
        DefaultsSandbox::SetUp();
        loopback.server.setHandler([this](const HttpsTestServer::Request& request) {
            if (request.path() == "/json/") return location;
            if (onForecast) onForecast();
            return forecast;
        });
    }

    // Only the deadline can be chosen; the limit on the body size stays the service's own. Both
    // endpoints get the same base address, so the request path alone tells the two services apart.
    // The clock reads the fixture's now, so the service must not outlive the test.
    std::unique_ptr<WeatherService> makeService(int deadlineMs = PinnedSession::Limits{}.timeoutMs) {
        const QUrl base = loopback.onServer(QUrl("https://placeholder"));
        return std::make_unique<WeatherService>(
            loopback.session, WeatherService::Endpoints{base, base},
            PinnedSession::Limits{deadlineMs, WeatherService::kAnswerLimits.maxBodyBytes}, [this] { return now; });
    }
    // Lists every request since the test began, in order of arrival. Tests running several lookups
    // therefore compare sizes or look only at the tail.
    QList<QByteArray> paths() const {
        QList<QByteArray> result;
        for (const auto& request : loopback.server.requests()) result << request.path();
        return result;
    }
    // Runs a lookup to its end: the service stops loading.
    void lookUp(WeatherService& service, const QString& key) {
        // Loading is set before fetchLocation returns, so the wait below cannot end before the
        // lookup has begun. When the cache answers, or a retry is held back, loading never starts
        // and the wait ends at once.
        service.fetchLocation(key, true);
        ASSERT_TRUE(test::spinUntil([&] { return !service.isLoading(); }));
    }

    test::LoopbackHttps loopback;
    HttpsTestServer::Response location = HttpsTestServer::Response::json(kLocationAnswer);
    HttpsTestServer::Response forecast = HttpsTestServer::Response::json(kForecastAnswer);
    std::function<void()> onForecast;
    WeatherService::Clock::time_point now = WeatherService::Clock::time_point{} + 24h;
};

TEST_F(WeatherServiceTest, AnAnswerOfKilobytesIsNotRead) {
    // The spaces after the JSON leave it valid, so a reader without a size limit would accept this
    // answer. Only its length of more than 64 KiB makes the lookup fail, and the forecast is then
    // never asked for.
    location = HttpsTestServer::Response::json(kLocationAnswer + QByteArray(64 * 1024, ' '));
    const QUrl base = loopback.onServer(QUrl("https://placeholder"));
    // The service's own limits.
    WeatherService service(loopback.session, WeatherService::Endpoints{base, base});
    lookUp(service, "Home Wi-Fi");
    EXPECT_FALSE(service.snapshot().has_value());
    EXPECT_EQ(paths(), QList<QByteArray>{"/json/"});
}

TEST_F(WeatherServiceTest, LookupAsksLocationThenForecastPublishesAndCaches) {
    auto service = makeService();
    // Set up before the lookup so that it catches both changes: loading switched on by the call
    // and off again at the end.
    QSignalSpy loading(service.get(), &WeatherService::isLoadingChanged);
    service->fetchLocation("Home Wi-Fi", true);
    EXPECT_TRUE(service->isLoading());
    ASSERT_TRUE(test::spinUntil([&] { return service->snapshot().has_value(); }));

    EXPECT_EQ(service->snapshot(), kZurichRain);
    EXPECT_FALSE(service->isLoading());
    EXPECT_EQ(loading.count(), 2);
    // An ASSERT, because the lines below index the first two requests.
    ASSERT_EQ(paths(), (QList<QByteArray>{"/json/", "/v1/forecast"}));
    EXPECT_EQ(loopback.server.requests()[0].target, "/json/");
    // The coordinates are those of the location answer, 47.3667 and 8.55, not the 47.36 and 8.54
    // that the forecast echoes.
    EXPECT_EQ(loopback.server.requests()[1].target,
              "/v1/forecast?latitude=47.3667&longitude=8.55&current=temperature_2m,weather_code&timezone=auto");
    EXPECT_EQ(defaults().dictionaryValue(WeatherService::cacheKey("Home Wi-Fi")),
              (QJsonObject{{"city", "Zürich"}, {"temp", 21.3}, {"cond", "Rain"}}));
}

TEST_F(WeatherServiceTest, SameNetworkWithin30MinutesIsServedFromTheCache) {
    auto service = makeService();
    lookUp(*service, "Home");
    ASSERT_EQ(paths().size(), 2);

    // What the cache holds is what comes back, without a request.
    defaults().setDictionary(WeatherService::cacheKey("Home"), {{"city", "Cached"}, {"temp", 5}, {"cond", "Fog"}});
    // One second short of the 1800 s for which an answer is kept. The cached entry was swapped for
    // one the server never sends, so the snapshot shows where it came from, and it is there
    // without the event loop having run.
    now += 1799s;
    service->fetchLocation("Home", true);
    EXPECT_EQ(service->snapshot(), (Snapshot{"Cached", 5, "Fog"}));
    EXPECT_FALSE(service->isLoading());
    // Gives a request sent by mistake time to reach the server before the count is checked.
    test::spinFor(50);
    EXPECT_EQ(paths().size(), 2);

    // Now exactly 1800 s old: the entry has expired at the limit itself, not one second after it.
    now += 1s;
    lookUp(*service, "Home");
    EXPECT_EQ(paths().size(), 4);
    EXPECT_EQ(service->snapshot(), kZurichRain);
}

TEST_F(WeatherServiceTest, FirstRequestOfARunAndEveryNetworkChangeGoToTheNetwork) {
    // Stored before the service exists. A new service has made no lookup of its own and so does
    // not use the entry, whatever its age.
    defaults().setDictionary(WeatherService::cacheKey("Home"), {{"city", "Old"}, {"temp", 1}, {"cond", "Snow"}});
    auto service = makeService();
    lookUp(*service, "Home");
    EXPECT_EQ(paths().size(), 2);
    EXPECT_EQ(service->snapshot(), kZurichRain);

    lookUp(*service, "wired-eth0");
    EXPECT_EQ(paths().size(), 4);
    EXPECT_EQ(service->lastNetworkKey(), "wired-eth0");
    // The clock has not moved and "Home" has a fresh entry, yet it is asked for again: the cache
    // serves only the network of the previous lookup.
    lookUp(*service, "Home");
    EXPECT_EQ(paths().size(), 6);
}

// The section shown again while the lookup hangs asks nothing more; once
// the deadline has ended it, the next showing asks again.
TEST_F(WeatherServiceTest, ALookupStillUnderWayIsNotAskedAgain) {
    location = HttpsTestServer::Response::silent();
    // One second of real time, after which the silent server's lookup counts as failed.
    auto service = makeService(1000);
    for (int shown = 0; shown < 3; ++shown) service->fetchLocation("Home", true);
    ASSERT_TRUE(test::spinUntil([&] { return !service->isLoading(); }));
    EXPECT_EQ(paths(), QList<QByteArray>{"/json/"});
    // The timeout was a failure like any other, so the retry wait has to pass on the test clock
    // before the next call is let through.
    now += WeatherService::kFirstRetryDelay;
    service->fetchLocation("Home", true);
    EXPECT_TRUE(test::spinUntil([&] { return paths().size() == 2; }));
}

// A host that keeps failing is asked again after 30 s, then twice as long
// after each failure, up to the half hour a good answer is kept; a good
// answer or another network asks at once again.
TEST_F(WeatherServiceTest, AFailedLookupIsAskedAgainOnlyAfterAGrowingDelay) {
    // The body is a perfectly good location; the 500 status alone makes it a failure.
    location = HttpsTestServer::Response::json(kLocationAnswer, 500);
    auto service = makeService();
    lookUp(*service, "Home");
    ASSERT_EQ(paths().size(), 1);
    // The wait doubles from 30 s to 960 s. The next would be 1920 s, which is cut to 1800 s and
    // stays there, as the repeated last entry checks.
    const std::chrono::seconds delays[] = {30s, 60s, 120s, 240s, 480s, 960s, 1800s, 1800s};
    for (const std::chrono::seconds delay : delays) {
        SCOPED_TRACE(delay.count());
        now += delay - 1s;
        // Held back: it does not even start loading.
        service->fetchLocation("Home", true);
        EXPECT_FALSE(service->isLoading());
        now += 1s;
        // Each retry adds one request, not two, because the lookup ends at the location.
        const qsizetype before = paths().size();
        service->fetchLocation("Home", true);
        EXPECT_TRUE(service->isLoading());
        ASSERT_TRUE(test::spinUntil([&] { return !service->isLoading(); }));
        EXPECT_EQ(paths().size(), before + 1);
    }
    // Another network is no retry.
    service->fetchLocation("Office", true);
    // Home would still have to wait 1800 s at this point, so loading here shows that the wait does
    // not apply to a different network.
    EXPECT_TRUE(service->isLoading());
    ASSERT_TRUE(test::spinUntil([&] { return !service->isLoading(); }));

    // Back home after 30 s the lookup succeeds, and the next failure waits 30 s again.
    now += 30s;
    location = HttpsTestServer::Response::json(kLocationAnswer);
    lookUp(*service, "Home");
    ASSERT_EQ(service->snapshot(), kZurichRain);
    location = HttpsTestServer::Response::json(kLocationAnswer, 500);
    // The good answer just cached has to expire first; otherwise the next lookup would be served
    // from it and never meet the failing server.
    now += WeatherService::cacheTTL;
    lookUp(*service, "Home");
    // If the success had not reset the wait, 30 s would be too short here and loading would not
    // start.
    now += 30s;
    service->fetchLocation("Home", true);
    EXPECT_TRUE(service->isLoading());
    ASSERT_TRUE(test::spinUntil([&] { return !service->isLoading(); }));
}

TEST_F(WeatherServiceTest, ACachedTemperatureOutOfRangeIsNotShown) {
    auto service = makeService();
    lookUp(*service, "Home");
    ASSERT_EQ(service->snapshot(), kZurichRain);
    // Written by a build that took whatever came.
    defaults().setDictionary(WeatherService::cacheKey("Home"), {{"city", "Mars"}, {"temp", -500}, {"cond", "Clear"}});
    // Well within the half hour, so age is no reason to pass over the entry. Only its -500
    // degrees, outside the range from -100 to 70, sends the lookup back to the network.
    now += 60s;
    lookUp(*service, "Home");
    EXPECT_EQ(service->snapshot(), kZurichRain);
    EXPECT_EQ(paths().size(), 4) << "asked again rather than shown";
    // The new answer has replaced the bad entry, so the next read does not stumble over it again.
    EXPECT_EQ(defaults().dictionaryValue(WeatherService::cacheKey("Home")),
              (QJsonObject{{"city", "Zürich"}, {"temp", 21.3}, {"cond", "Rain"}}));
}

// An older build cached the city as the host wrote it.
TEST_F(WeatherServiceTest, ACachedCityIsShownAsAName) {
    auto service = makeService();
    // This first lookup makes "Home" the current network. Without it the calls below would go to
    // the server instead of reading the entries written by hand.
    lookUp(*service, "Home");
    ASSERT_EQ(paths().size(), 2);
    for (const QString& city : test::hostileNames("Cached-")) {
        SCOPED_TRACE(city.toStdString());
        defaults().setDictionary(WeatherService::cacheKey("Home"), {{"city", city}, {"temp", 5}, {"cond", "Fog"}});
        // Served from the cache within the call, so no wait is needed. The name is cleaned when it
        // is read, since the stored entry still holds the hostile form.
        service->fetchLocation("Home", true);
        ASSERT_TRUE(service->snapshot());
        EXPECT_EQ(service->snapshot()->city, VisibleText::name(city));
        EXPECT_FALSE(test::turnsOrBreaks(service->snapshot()->city));
        EXPECT_LE(service->snapshot()->city.size(), 120);
    }
    EXPECT_EQ(paths().size(), 2) << "served from the cache";
}

TEST_F(WeatherServiceTest, MissingCityIsYourLocation) {
    location = HttpsTestServer::Response::json(R"({"latitude":-33.87,"longitude":151.21})");
    auto service = makeService();
    lookUp(*service, "Office");
    ASSERT_TRUE(service->snapshot());
    EXPECT_EQ(service->snapshot()->city, "Your location");
}

TEST_F(WeatherServiceTest, FailuresEndLoadingAndKeepTheLastSnapshot) {
    // A server that answers ends its lookup by that answer, however slow the
    // machine; only a silent one is left to the short deadline.
    auto answered = makeService();
    auto runsOut = makeService(test::kRunOutDeadlineMs);
    // Both services start from a good snapshot, so each failing case below has something that must
    // be kept.
    for (WeatherService* service : {answered.get(), runsOut.get()}) {
        lookUp(*service, "Home");
        ASSERT_EQ(service->snapshot(), kZurichRain);
    }
    // Copies, because the loop overwrites the two members with each case's answers.
    const auto goodLocation = location;
    const auto goodForecast = forecast;

    HttpsTestServer::Response huge = HttpsTestServer::Response::json(QByteArray(10 * 1024 * 1024, ' '));
    // No length is announced, so the client cannot refuse the answer by its header and has to stop
    // by counting what arrives.
    huge.sendsLength = false;
    struct Case {
        const char* name;
        HttpsTestServer::Response location;
        HttpsTestServer::Response forecast;
        QList<QByteArray> paths;
    };
    const QList<QByteArray> both{"/json/", "/v1/forecast"};
    // The paths show where each lookup ended: a bad location stops it before the forecast is asked
    // for, a bad forecast comes after both requests.
    const Case cases[] = {
        {"location without longitude",
         HttpsTestServer::Response::json(R"({"city":"Bern","latitude":46.9})"),
         goodForecast,
         {"/json/"}},
        {"location HTML error page",
         HttpsTestServer::Response::html("<h1>429 Too Many Requests</h1>", 429),
         goodForecast,
         {"/json/"}},
        {"location never answers", HttpsTestServer::Response::silent(), goodForecast, {"/json/"}},
        {"location 10 MB", huge, goodForecast, {"/json/"}},
        {"forecast not JSON", goodLocation, HttpsTestServer::Response::json("<html>"), both},
        {"forecast of the wrong shape", goodLocation, HttpsTestServer::Response::json(R"({"current":21.3})"), both},
        {"forecast number as a string", goodLocation,
         HttpsTestServer::Response::json(R"({"current":{"temperature_2m":"21.3"}})"), both},
        {"forecast error page", goodLocation, HttpsTestServer::Response::html("<h1>Bad Gateway</h1>", 502), both},
        // An error status says the body is no answer, however well it reads.
        {"location of a 500", HttpsTestServer::Response::json(kLocationAnswer, 500), goodForecast, {"/json/"}},
        {"forecast of a 503", goodLocation, HttpsTestServer::Response::json(kForecastAnswer, 503), both},
        {"forecast of -500 °C", goodLocation, HttpsTestServer::Response::json(R"({"current":{"temperature_2m":-500}})"),
         both},
        {"forecast of 1e300 °C", goodLocation,
         HttpsTestServer::Response::json(R"({"current":{"temperature_2m":1e300}})"), both},
        {"forecast never answers", goodLocation, HttpsTestServer::Response::silent(), both},
        {"forecast 10 MB", goodLocation, huge, both},
    };
    int network = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        location = c.location;
        forecast = c.forecast;
        // A case with a silent server goes to the service with the short deadline. The others go
        // to the one with the normal deadline, so a slow machine cannot turn an answer into a
        // timeout.
        WeatherService& service = c.location.answers && c.forecast.answers ? *answered : *runsOut;
        const qsizetype before = paths().size();
        // A new network name for each case keeps both the cache and the wait left by the previous
        // failure from holding the lookup back.
        lookUp(service, QString("net-%1").arg(++network));
        EXPECT_EQ(paths().mid(before), c.paths);
        // The Zurich snapshot stays although the network name has changed, and nothing is stored
        // for the failed network, so a later lookup there cannot be served a stale or empty entry.
        EXPECT_EQ(service.snapshot(), kZurichRain);
        EXPECT_FALSE(defaults().contains(WeatherService::cacheKey(QString("net-%1").arg(network))));
    }
}

TEST_F(WeatherServiceTest, SwitchedOffOrNoNetworkClearsAtOnceWithoutARequest) {
    auto service = makeService();
    lookUp(*service, "Home");
    ASSERT_TRUE(service->snapshot());

    // Switching off clears the snapshot within the call but leaves the cache entry and the current
    // network alone. That is why switching on again can show it without a request.
    service->fetchLocation("Home", false);
    EXPECT_FALSE(service->snapshot());
    // Switched on again within the half hour: the cache serves it.
    service->fetchLocation("Home", true);
    EXPECT_EQ(service->snapshot(), kZurichRain);
    // An empty key means no network and clears the snapshot just as switching off does.
    service->fetchLocation("", true);
    EXPECT_FALSE(service->snapshot());
    test::spinFor(50);
    EXPECT_EQ(paths().size(), 2);
}

TEST_F(WeatherServiceTest, LookupUnderWayWhenSwitchedOffNeverPublishes) {
    auto service = makeService();
    {
        SCOPED_TRACE("while the location is asked");
        service->fetchLocation("Home", true);
        // Called before the event loop has run, so the lookup is dropped at its earliest point.
        // Loading ends at once and not when the answer comes.
        service->fetchLocation("Home", false);
        EXPECT_FALSE(service->isLoading());
        ASSERT_TRUE(test::spinUntil([&] { return !paths().isEmpty(); }));
        // The location request still reaches the server. This wait lets its answer come back,
        // which would set off a forecast request if the dropped lookup were still followed.
        test::spinFor(150);
        EXPECT_EQ(paths(), QList<QByteArray>{"/json/"});
    }
    {
        SCOPED_TRACE("while the forecast is asked");
        // Switches the service off from inside the server's handler, after the forecast was asked
        // for and before its answer is sent.
        onForecast = [&] { service->fetchLocation("Home", false); };
        service->fetchLocation("Home", true);
        // One request from the first block, then the location and the forecast of this one.
        ASSERT_TRUE(test::spinUntil([&] { return paths().size() == 3; }));
        test::spinFor(150);
    }
    EXPECT_FALSE(service->snapshot());
    EXPECT_FALSE(service->isLoading());
    // The late forecast must not reach the cache either, or switching on again would show the
    // result of a lookup that was called off.
    EXPECT_FALSE(defaults().contains(WeatherService::cacheKey("Home")));

    // Switched on again, lookups publish as before.
    onForecast = nullptr;
    // The clock has not moved since, so this also shows that a lookup ended by switching off does
    // not count as a failure and starts no retry wait.
    lookUp(*service, "Home");
    EXPECT_EQ(service->snapshot(), kZurichRain);
}

}  // namespace
}  // namespace vantle
