#include "platform/appearance.h"

#include "platform/service_call.h"
#include "platform/service_signal_gate.h"

#include "support/event_loop.h"
#include "support/fake_portal.h"
#include "support/own_process.h"
#include "support/private_bus.h"
#include "support/silent_bus.h"
#include "support/stall_watch.h"

#include <QDBusMessage>
#include <QElapsedTimer>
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

    // Until a call sent now to the portal is answered: the appearance's own
    // Read, already taken by the portal, is answered before it.
    static void readPast() {
        QDBusMessage read =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                           QStringLiteral("/org/freedesktop/portal/desktop"),
                                           QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
        read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
        QObject context;
        bool answered = false;
        ServiceCall::send(ServiceBus::session, read, &context, [&](const QDBusMessage&) { answered = true; });
        ASSERT_TRUE(test::spinUntil([&] { return answered; }));
    }

    // Made once the portal is up; light until the portal has answered.
    static std::unique_ptr<Appearance> following(const test::FakePortal& portal) {
        auto appearance = std::make_unique<Appearance>();
        EXPECT_EQ(appearance->systemAppearance(), Name::aqua);
        // The portal is asked after the appearance listens to it.
        EXPECT_TRUE(test::spinUntil([&] { return portal.reads() > 0; }));
        readPast();
        return appearance;
    }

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
        const auto appearance = following(portal);
        EXPECT_EQ(appearance->systemAppearance(), c.expected);
        EXPECT_EQ(appearance->effectiveAppearance(), c.expected);
    }
}

TEST_F(DesktopAppearance, LightWithoutAPortal) {
    Appearance withoutPortal;
    // Answered by then, with an error.
    ASSERT_TRUE(test::spinPastTimersDueWithin(ServiceCall::kTimeoutMs));
    EXPECT_EQ(withoutPortal.effectiveAppearance(), Name::aqua);
}

TEST_F(DesktopAppearance, FollowsTheDesktopWhileRunning) {
    test::FakePortal portal(bus.address(), uint(0));
    ASSERT_TRUE(portal.isRunning());
    const auto appearance = following(portal);
    QSignalSpy changed(appearance.get(), &Appearance::effectiveAppearanceChanged);

    portal.changeColorScheme(1);
    ASSERT_TRUE(test::spinUntil([&] { return appearance->isDark(); }));
    EXPECT_EQ(changed.count(), 1);

    // Another setting, even with the value 2, changes nothing.
    portal.changeOtherSetting("org.freedesktop.appearance", "accent-color", uint(2));
    portal.changeOtherSetting("org.gnome.desktop.interface", "color-scheme", uint(2));
    test::spinFor(150);
    EXPECT_TRUE(appearance->isDark());

    // Heard within the first pause: caught up with after it.
    portal.changeColorScheme(2);
    ASSERT_TRUE(test::spinUntil([&] { return !appearance->isDark(); }));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(DesktopAppearance, TheApplicationsChoiceWinsUntilCleared) {
    test::FakePortal portal(bus.address(), uint(2));
    ASSERT_TRUE(portal.isRunning());
    const auto appearance = following(portal);
    QSignalSpy changed(appearance.get(), &Appearance::effectiveAppearanceChanged);

    appearance->setApplicationAppearance(Name::darkAqua);
    EXPECT_EQ(appearance->effectiveAppearance(), Name::darkAqua);
    EXPECT_EQ(changed.count(), 1);
    appearance->setApplicationAppearance(Name::darkAqua);
    EXPECT_EQ(changed.count(), 1);  // nothing changed in effect

    // The desktop turns dark, then light: no effect while the choice holds.
    portal.changeColorScheme(1);
    ASSERT_TRUE(test::spinUntil([&] { return appearance->systemAppearance() == Name::darkAqua; }));
    portal.changeColorScheme(2);
    ASSERT_TRUE(test::spinUntil([&] { return appearance->systemAppearance() == Name::aqua; }));
    EXPECT_EQ(appearance->effectiveAppearance(), Name::darkAqua);
    EXPECT_EQ(changed.count(), 1);

    appearance->setApplicationAppearance(std::nullopt);
    EXPECT_EQ(appearance->effectiveAppearance(), Name::aqua);
    EXPECT_EQ(changed.count(), 2);
}

// A portal toggling dark and light thousands of times a second re-themed
// every widget on each change: now a few times a second at most, and the
// last word holds.
TEST_F(DesktopAppearance, AFloodOfChangesReThemesAFewTimesASecondAndTheLastOneHolds) {
    test::FakePortal portal(bus.address(), uint(2));
    ASSERT_TRUE(portal.isRunning());
    const auto appearance = following(portal);
    QSignalSpy changed(appearance.get(), &Appearance::effectiveAppearanceChanged);
    for (const bool endsDark : {true, false}) {
        SCOPED_TRACE(endsDark ? "ends dark" : "ends light");
        const qsizetype before = changed.count();
        QElapsedTimer flooding;
        flooding.start();
        portal.flood(endsDark ? 10001 : 10000, 5000);
        ASSERT_TRUE(test::spinUntil([&] { return !portal.isFlooding(); }, 60000));
        const qint64 seconds = flooding.elapsed() / 1000;
        // One on the first change and up to two after each pause (1 s, 2 s, 4 s, …).
        EXPECT_LE(changed.count() - before, 2 + 2 * seconds) << "over " << seconds << " s";
        EXPECT_TRUE(test::spinUntil([&] { return appearance->isDark() == endsDark; },
                                    ServiceSignalGate::kLongestPauseMs + 10000));
    }
}

// A session bus that never finishes its handshake, or never answers Hello:
// the appearance is made at once, stays light and leaves the main thread be.
class AppearanceOnASilentBus : public ::testing::TestWithParam<test::SilentBus::Silence> {};

TEST_P(AppearanceOnASilentBus, IsMadeAtOnceAndStaysLight) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::SilentBus silent(GetParam());
    ASSERT_FALSE(silent.address().isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", silent.address().toUtf8());
    test::StallWatch stalls;
    QElapsedTimer clock;
    clock.start();
    Appearance appearance;
    EXPECT_LT(clock.elapsed(), 500);
    ASSERT_TRUE(test::spinPastTimersDueWithin(ServiceCall::kTimeoutMs));
    EXPECT_EQ(appearance.effectiveAppearance(), Name::aqua);
    EXPECT_LT(stalls.longestMs(), 500);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterAuthentication, AppearanceOnASilentBus,
                         ::testing::Values(test::SilentBus::Silence::beforeAuthentication,
                                           test::SilentBus::Silence::afterAuthentication));

}  // namespace
}  // namespace vantle::platform
