/*
 * Tests which name the machine goes by, hostnamed's pretty name or else the kernel's, and that
 * asking for it doesn't hold up the caller. The tests that use D-Bus run in a process of their own
 * with a private system bus, where the service is absent, answers or stays silent. The bus has to
 * run before a service can connect to its address, and the service must be registered before the
 * question is put, or the fallback would be tested instead.
 */
#include "platform/host_name.h"

#include "support/event_loop.h"
#include "support/fake_service_host.h"
#include "support/own_process.h"
#include "support/private_bus.h"
#include "support/silent_service.h"
#include "support/stall_watch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace vantle::platform {
namespace {

// hostnamed's PrettyHostname, answered from a thread of its own: the name is
// asked for with a blocking call.
class FakeHostnamed : public QDBusVirtualObject {
public:
    // Registering happens on the new thread, and the blocking call waits for it, so m_registered
    // is settled before the constructor returns. The thread must be started first, as its event
    // loop is what runs the queued call.
    FakeHostnamed(const QString& address, QString prettyName) : m_pretty(std::move(prettyName)) {
        m_thread.start();
        moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            this,
            [this, address] {
                QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-hostnamed"));
                m_registered = bus.registerVirtualObject(QStringLiteral("/org/freedesktop/hostname1"), this) &&
                               bus.registerService(QStringLiteral("org.freedesktop.hostname1"));
            },
            Qt::BlockingQueuedConnection);
    }
    // The connection is closed on the thread that uses it, while its loop still runs; after quit()
    // the blocking call would wait for ever. The wait then ensures the thread has ended before the
    // members go.
    ~FakeHostnamed() override {
        QMetaObject::invokeMethod(
            this, [] { QDBusConnection::disconnectFromBus(QStringLiteral("fake-hostnamed")); },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool isRegistered() const { return m_registered; }

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.hostname1\"><property name=\"PrettyHostname\" type=\"s\" "
            "access=\"read\"/></interface>");
    }
    // Get carries the interface name first and the property name second, hence argument 1. The
    // reply wraps the string in a D-Bus variant, as Get's signature demands. Returning false
    // leaves other messages unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Get") ||
            message.arguments().value(1).toString() != QLatin1String("PrettyHostname"))
            return false;
        return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(m_pretty))));
    }

private:
    QThread m_thread;
    // Set before the thread starts and only read afterwards, so it needs no lock.
    QString m_pretty;
    bool m_registered = false;
};

TEST(HostName, ThePrettyNameWinsWhenItSaysSomething) {
    // Blanks around the pretty name are trimmed before it is judged: three spaces count as no
    // name, and with both names empty the result is empty too.
    const struct {
        const char* pretty;
        const char* kernel;
        const char* chosen;
    } cases[] = {
        {"Studio Box", "studio", "Studio Box"},
        {"  Lab PC ", "lab", "Lab PC"},
        {"", "studio", "studio"},
        {"   ", "studio", "studio"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HostName::choose(QString::fromUtf8(c.pretty), QString::fromUtf8(c.kernel)),
                  QString::fromUtf8(c.chosen))
            << c.pretty;
    }
}

// Both times run from the same start: callTookMs is how long the call itself held the caller,
// answerAfterMs when the callback came. A value of -1 means not measured.
struct Asked {
    std::optional<QString> name;
    qint64 callTookMs = -1;
    qint64 answerAfterMs = -1;
};

Asked ask() {
    Asked asked;
    QObject context;
    QElapsedTimer clock;
    clock.start();
    HostName::ask(&context, [&](const QString& name) {
        EXPECT_FALSE(asked.name) << "answered once";
        asked.name = name;
        asked.answerAfterMs = clock.elapsed();
    });
    // Taken before the event loop turns, so it measures the call alone and not the wait for the
    // answer.
    asked.callTookMs = clock.elapsed();
    EXPECT_TRUE(test::spinUntil([&] { return asked.name.has_value(); }));
    return asked;
}

TEST(HostName, AsksHostnamedOnTheSystemBusAndFallsBackToTheKernel) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus systemBus(test::PrivateBus::Kind::System, test::PrivateBus::Activation::None);
    ASSERT_TRUE(systemBus.isRunning());
    // Nobody owns the name on this bus yet. The expected value goes through choose() as well, so
    // the test holds whatever the host is called. The later ask must then find the service and not
    // repeat this fallback.
    EXPECT_EQ(ask().name, HostName::choose(QString(), QSysInfo::machineHostName()));
    FakeHostnamed hostnamed(systemBus.address(), QStringLiteral("Studio Box"));
    ASSERT_TRUE(hostnamed.isRegistered());
    EXPECT_EQ(ask().name, u"Studio Box");
}

// A hostnamed that never answers froze "Export & share" for a second and the
// duel's end for half of one: the asking returns at once, and the kernel's
// name comes within the one limit.
TEST(HostName, ASilentHostnamedGivesTheKernelsNameWithinTheLimit) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus systemBus(test::PrivateBus::Kind::System, test::PrivateBus::Activation::None);
    ASSERT_TRUE(systemBus.isRunning());
    auto* silent = new test::SilentService;
    test::FakeServiceHost hostnamed(systemBus.address(), QStringLiteral("org.freedesktop.hostname1"),
                                    QStringLiteral("/org/freedesktop/hostname1"), silent);
    ASSERT_TRUE(hostnamed.isRegistered());
    test::StallWatch stalls;
    const Asked asked = ask();
    EXPECT_EQ(asked.name, HostName::choose(QString(), QSysInfo::machineHostName()));
    EXPECT_LT(asked.callTookMs, 100);
    EXPECT_LT(asked.answerAfterMs, 5000);
    // One call received proves that the question reached the service, so the kernel's name came
    // from its silence and not from its absence.
    EXPECT_EQ(silent->calls(), 1);
    EXPECT_LT(stalls.longestMs(), 500);
}

}  // namespace
}  // namespace vantle::platform
