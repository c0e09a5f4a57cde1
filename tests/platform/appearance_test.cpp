#include "platform/appearance.h"

#include "support/event_loop.h"
#include "support/fake_portal.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <QDBusConnection>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace vantle::platform {
namespace {

using Name = Appearance::Name;

class DesktopAppearance : public ::testing::Test {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        ASSERT_TRUE(bus.isRunning());
    }
    void TearDown() override { QDBusConnection::disconnectFromBus("under-test"); }
    QDBusConnection connection() { return QDBusConnection::connectToBus(bus.address(), "under-test"); }

    test::PrivateBus bus{test::PrivateBus::Kind::Session};
};

TEST_F(DesktopAppearance, ReadsTheColorSchemeAtCreation) {
    struct Case {
        const char* name;
        QVariant scheme;
        bool wrapTwice;
        Name expected;
    };
    const Case cases[] = {
        {"prefers dark", QVariant(uint(1)), true, Name::darkAqua},
        {"prefers dark, wrapped once", QVariant(uint(1)), false, Name::darkAqua},
        {"prefers light", QVariant(uint(2)), true, Name::aqua},
        {"no preference", QVariant(uint(0)), true, Name::aqua},
        {"unknown value", QVariant(uint(7)), true, Name::aqua},
        {"not a number", QVariant(QStringLiteral("1")), true, Name::aqua},
        {"no such setting", QVariant(), true, Name::aqua},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakePortal portal(bus.address(), c.scheme, c.wrapTwice);
        ASSERT_TRUE(portal.isRunning());
        Appearance appearance(connection());
        EXPECT_EQ(appearance.systemAppearance(), c.expected);
        EXPECT_EQ(appearance.effectiveAppearance(), c.expected);
        QDBusConnection::disconnectFromBus("under-test");
    }
}

TEST_F(DesktopAppearance, LightWithoutAPortalOrABus) {
    Appearance withoutPortal(connection());
    EXPECT_EQ(withoutPortal.effectiveAppearance(), Name::aqua);
    Appearance withoutBus(QDBusConnection(QStringLiteral("never-connected")));
    EXPECT_EQ(withoutBus.effectiveAppearance(), Name::aqua);
}

TEST_F(DesktopAppearance, FollowsTheDesktopWhileRunning) {
    test::FakePortal portal(bus.address(), uint(0));
    ASSERT_TRUE(portal.isRunning());
    Appearance appearance(connection());
    QSignalSpy changed(&appearance, &Appearance::effectiveAppearanceChanged);

    portal.changeColorScheme(1);
    ASSERT_TRUE(test::spinUntil([&] { return appearance.isDark(); }));
    EXPECT_EQ(changed.count(), 1);

    // Another setting, even with the value 2, changes nothing.
    portal.changeOtherSetting("org.freedesktop.appearance", "accent-color", uint(2));
    portal.changeOtherSetting("org.gnome.desktop.interface", "color-scheme", uint(2));
    test::spinFor(150);
    EXPECT_TRUE(appearance.isDark());

    portal.changeColorScheme(2);
    ASSERT_TRUE(test::spinUntil([&] { return !appearance.isDark(); }));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(DesktopAppearance, TheApplicationsChoiceWinsUntilCleared) {
    test::FakePortal portal(bus.address(), uint(2));
    ASSERT_TRUE(portal.isRunning());
    Appearance appearance(connection());
    QSignalSpy changed(&appearance, &Appearance::effectiveAppearanceChanged);

    appearance.setApplicationAppearance(Name::darkAqua);
    EXPECT_EQ(appearance.effectiveAppearance(), Name::darkAqua);
    EXPECT_EQ(changed.count(), 1);
    appearance.setApplicationAppearance(Name::darkAqua);
    EXPECT_EQ(changed.count(), 1);  // nothing changed in effect

    // The desktop turns dark, then light: no effect while the choice holds.
    portal.changeColorScheme(1);
    ASSERT_TRUE(test::spinUntil([&] { return appearance.systemAppearance() == Name::darkAqua; }));
    portal.changeColorScheme(2);
    ASSERT_TRUE(test::spinUntil([&] { return appearance.systemAppearance() == Name::aqua; }));
    EXPECT_EQ(appearance.effectiveAppearance(), Name::darkAqua);
    EXPECT_EQ(changed.count(), 1);

    appearance.setApplicationAppearance(std::nullopt);
    EXPECT_EQ(appearance.effectiveAppearance(), Name::aqua);
    EXPECT_EQ(changed.count(), 2);
}

}  // namespace
}  // namespace vantle::platform
