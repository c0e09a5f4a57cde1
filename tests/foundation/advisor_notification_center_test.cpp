#include "foundation/advisor_notification_center.h"

#include "support/event_loop.h"
#include "support/fake_notification_server.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantle::test {
namespace {

class AdvisorBanners : public ::testing::Test {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        bus = std::make_unique<PrivateBus>(PrivateBus::Kind::Session);
        ASSERT_TRUE(bus->isRunning());
        server = std::make_unique<FakeNotificationServer>(bus->address());
        ASSERT_TRUE(server->isRegistered());
    }
    using Clock = AdvisorNotificationCenter::Clock;
    static QDateTime wallAt(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(1'734'080'000 + seconds, Qt::UTC); }
    static Clock::time_point monotonicAt(qint64 seconds) { return Clock::time_point(std::chrono::seconds(seconds)); }
    // Both clocks `seconds` on.
    static void post(const QString& identifier, qint64 seconds) {
        AdvisorNotificationCenter::post(identifier, "T", "B", monotonicAt(seconds), wallAt(seconds));
    }
    QStringList receivedIds(int expected) {
        spinUntil([&] { return server->received().size() >= expected; });
        spinFor(300);
        QStringList ids;
        for (const auto& n : server->received()) ids.append(n.hints.value("x-vantle-request-id").toString());
        return ids;
    }
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<FakeNotificationServer> server;
};

TEST_F(AdvisorBanners, OnePerIdentifierEvery120Seconds) {
    post("kelvas.temp.critical", 0);
    post("kelvas.temp.critical", 119);
    post("kelvas.thermal.critical", 119);
    post("kelvas.temp.critical", 120);
    EXPECT_EQ(receivedIds(3), (QStringList{"kelvas.temp.critical.1734080000", "kelvas.thermal.critical.1734080119",
                                           "kelvas.temp.critical.1734080120"}));
}

// A dropped call does not move the limit: 0 s, 100 s and 130 s post at 0 s and 130 s.
TEST_F(AdvisorBanners, ADroppedCallDoesNotMoveTheLimit) {
    for (const qint64 t : {0, 100, 130}) post("kelvas.battery.20", t);
    EXPECT_EQ(receivedIds(2), (QStringList{"kelvas.battery.20.1734080000", "kelvas.battery.20.1734080130"}));
}

// The spacing follows the monotonic clock alone; the wall clock only names
// the request. A wall clock a day back mutes nothing, one a year ahead lets
// nothing through early.
TEST_F(AdvisorBanners, TheSpacingIgnoresAStepOfTheWallClock) {
    constexpr qint64 day = 86'400;
    const struct {
        const char* identifier;
        qint64 monotonic, wall;
    } posts[] = {
        {"kelvas.temp.critical", 0, 0},
        {"kelvas.temp.critical", 120, 120 - day},  // the wall clock went a day back
        {"kelvas.temp.critical", 240, 240 - day},  // and stays there
        {"kelvas.thermal.critical", 0, 0},
        {"kelvas.thermal.critical", 100, 100 + 365 * day},  // a year ahead: still within 120 s
        {"kelvas.thermal.critical", 125, 125},
    };
    for (const auto& p : posts) {
        AdvisorNotificationCenter::post(p.identifier, "T", "B", monotonicAt(p.monotonic), wallAt(p.wall));
    }
    EXPECT_EQ(receivedIds(5), (QStringList{"kelvas.temp.critical.1734080000", "kelvas.temp.critical.1733993720",
                                           "kelvas.temp.critical.1733993840", "kelvas.thermal.critical.1734080000",
                                           "kelvas.thermal.critical.1734080125"}));
}

TEST_F(AdvisorBanners, TitleBodyAndSound) {
    AdvisorNotificationCenter::post("kelvas.battery.10", "Vantle — Critical Battery", "Battery at 9%.", monotonicAt(0),
                                    wallAt(0));
    ASSERT_TRUE(spinUntil([&] { return server->received().size() == 1; }));
    const auto n = server->received().first();
    EXPECT_EQ(n.appName, "Vantle");
    EXPECT_EQ(n.summary, "Vantle — Critical Battery");
    EXPECT_EQ(n.body, "Battery at 9%.");
    EXPECT_EQ(n.hints.value("sound-name").toString(), "message-new-instant");
    EXPECT_EQ(n.replacesId, 0u);
}

// Without a notification server the banner is dropped quietly, and the limit still starts.
TEST(AdvisorBannersWithoutServer, DropQuietly) {
    VANTLE_RUN_IN_OWN_PROCESS();
    PrivateBus bus(PrivateBus::Kind::Session);
    ASSERT_TRUE(bus.isRunning());
    using Clock = AdvisorNotificationCenter::Clock;
    AdvisorNotificationCenter::post("kelvas.temp.critical", "T", "B", Clock::time_point(std::chrono::seconds(0)),
                                    QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    spinFor(300);
    FakeNotificationServer server(bus.address());
    AdvisorNotificationCenter::post("kelvas.temp.critical", "T", "B", Clock::time_point(std::chrono::seconds(60)),
                                    QDateTime::fromSecsSinceEpoch(60, Qt::UTC));
    spinFor(500);
    // The first one may still have been on its way when the server came up; the second never leaves.
    for (const auto& n : server.received()) {
        EXPECT_EQ(n.hints.value("x-vantle-request-id").toString(), "kelvas.temp.critical.0");
    }
}

}  // namespace
}  // namespace vantle::test
