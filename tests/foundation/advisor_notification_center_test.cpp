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
    static QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(1'734'080'000 + seconds, Qt::UTC); }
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
    AdvisorNotificationCenter::post("kelvas.temp.critical", "T", "B", at(0));
    AdvisorNotificationCenter::post("kelvas.temp.critical", "T", "B", at(119));
    AdvisorNotificationCenter::post("kelvas.thermal.critical", "T", "B", at(119));
    AdvisorNotificationCenter::post("kelvas.temp.critical", "T", "B", at(120));
    EXPECT_EQ(receivedIds(3), (QStringList{"kelvas.temp.critical.1734080000", "kelvas.thermal.critical.1734080119",
                                           "kelvas.temp.critical.1734080120"}));
}

// A dropped call does not move the limit: 0 s, 100 s and 130 s post at 0 s and 130 s.
TEST_F(AdvisorBanners, ADroppedCallDoesNotMoveTheLimit) {
    for (const qint64 t : {0, 100, 130}) AdvisorNotificationCenter::post("kelvas.battery.20", "T", "B", at(t));
    EXPECT_EQ(receivedIds(2), (QStringList{"kelvas.battery.20.1734080000", "kelvas.battery.20.1734080130"}));
}

TEST_F(AdvisorBanners, TitleBodyAndSound) {
    AdvisorNotificationCenter::post("kelvas.battery.10", "Vantle — Critical Battery", "Battery at 9%.", at(0));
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
    AdvisorNotificationCenter::post("kelvas.temp.critical", "T", "B", QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    spinFor(300);
    FakeNotificationServer server(bus.address());
    AdvisorNotificationCenter::post("kelvas.temp.critical", "T", "B", QDateTime::fromSecsSinceEpoch(60, Qt::UTC));
    spinFor(500);
    // The first one may still have been on its way when the server came up; the second never leaves.
    for (const auto& n : server.received()) {
        EXPECT_EQ(n.hints.value("x-vantle-request-id").toString(), "kelvas.temp.critical.0");
    }
}

}  // namespace
}  // namespace vantle::test
