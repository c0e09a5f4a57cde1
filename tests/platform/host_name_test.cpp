#include "platform/host_name.h"

#include "support/own_process.h"
#include "support/private_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

// hostnamed's PrettyHostname, answered from a thread of its own: the name is
// asked for with a blocking call.
class FakeHostnamed : public QDBusVirtualObject {
public:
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
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Get") ||
            message.arguments().value(1).toString() != QLatin1String("PrettyHostname"))
            return false;
        return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(m_pretty))));
    }

private:
    QThread m_thread;
    QString m_pretty;
    bool m_registered = false;
};

TEST(HostName, ThePrettyNameWinsWhenItSaysSomething) {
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

TEST(HostName, AsksHostnamedOnTheSystemBusAndFallsBackToTheKernel) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::PrivateBus systemBus(test::PrivateBus::Kind::System, test::PrivateBus::Activation::None);
    ASSERT_TRUE(systemBus.isRunning());
    EXPECT_EQ(HostName::userVisible(), QSysInfo::machineHostName());
    FakeHostnamed hostnamed(systemBus.address(), QStringLiteral("Studio Box"));
    ASSERT_TRUE(hostnamed.isRegistered());
    EXPECT_EQ(HostName::userVisible(), u"Studio Box");
}

}  // namespace
}  // namespace vantle::platform
