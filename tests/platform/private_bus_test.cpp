#include "support/own_process.h"
#include "support/private_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

namespace vantle::test {
namespace {

// The fakes of desktop and system services stand on this; it must really work.
TEST(PrivateBus, StandsInForTheSystemAndSessionBuses) {
    VANTLE_RUN_IN_OWN_PROCESS();
    PrivateBus system(PrivateBus::Kind::System);
    PrivateBus session(PrivateBus::Kind::Session);
    ASSERT_TRUE(system.isRunning());
    ASSERT_TRUE(session.isRunning());
    QDBusConnection bus = QDBusConnection::systemBus();
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.registerService("org.freedesktop.UPower"));
    EXPECT_TRUE(bus.interface()->isServiceRegistered("org.freedesktop.UPower").value());
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.UPower").value());
}

}  // namespace
}  // namespace vantle::test
