// The status item following the desktop's StatusNotifierWatcher as it comes,
// goes, restarts, flaps or keeps quiet, on a private session bus.
#include "platform/service_call.h"
#include "platform/service_signal_gate.h"
#include "platform/status_icon.h"
#include "platform/status_item.h"
#include "platform/status_notifier_host_watch.h"
#include "platform/status_notifier_item.h"
#include "platform/status_strip.h"

#include "support/event_loop.h"
#include "support/fake_service_host.h"
#include "support/fake_status_notifier_host.h"
#include "support/fake_status_notifier_watcher.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace vantle::platform {
namespace {

using Backend = StatusItem::Backend;
using test::FakeStatusNotifierHost;
using test::FakeStatusNotifierWatcher;
using test::spinUntil;

// The most switches a second that a flapping watcher may cost.
constexpr double kMostSwitchesPerSecond = 4;

QList<StatusStrip*> strips() {
    QList<StatusStrip*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* strip = qobject_cast<StatusStrip*>(widget)) found.append(strip);
    }
    return found;
}

bool nameIsOwned(const QString& name) {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

class StatusItemFollowingTheWatcher : public ::testing::Test {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        ASSERT_TRUE(bus.isRunning());
    }

    // A watcher and a panel that draws items.
    void panelComes() {
        watcher.emplace();
        ASSERT_TRUE(watcher->isRunning());
        host.emplace();
    }
    void panelGoes() {
        host.reset();
        watcher.reset();
    }
    // Once the item is registered with the watcher and shown that way: its name there.
    QString registeredItem() {
        EXPECT_TRUE(spinUntil(
            [&] { return watcher->registeredItems().size() == 1 && item->backend() == Backend::StatusNotifier; }));
        return watcher->registeredItems().value(0);
    }

    test::PrivateBus bus{test::PrivateBus::Kind::Session, test::PrivateBus::Activation::None};
    std::optional<FakeStatusNotifierWatcher> watcher;
    std::optional<FakeStatusNotifierHost> host;
    std::optional<StatusItem> item;
};

TEST_F(StatusItemFollowingTheWatcher, AWatcherThatComesLateGetsTheItemAndTheStripGoes) {
    item.emplace();
    item->setTitle("CPU 12%");
    ASSERT_TRUE(spinUntil([&] { return item->backend() == Backend::Strip; }));
    ASSERT_EQ(strips().size(), 1);
    EXPECT_TRUE(strips().constFirst()->isVisible());

    panelComes();
    const QString service = registeredItem();
    EXPECT_TRUE(strips().isEmpty());
    EXPECT_EQ(host->itemProperty(service, "XAyatanaLabel"), QVariant("CPU 12%"));
    EXPECT_EQ(host->toolTip(service)->title, "CPU 12%");
    EXPECT_EQ(host->iconPixmap(service), toStatusNotifierPixmaps(item->icon()));
}

TEST_F(StatusItemFollowingTheWatcher, AWatcherThatGoesBringsBackTheStripWithTheSameFaceAndClicks) {
    panelComes();
    item.emplace();
    const QString service = registeredItem();
    const QIcon icon = statusIcon(Appearance::Name::aqua);
    item->setIcon(icon);
    item->setTitle("CPU 12%  RAM 61%");
    item->setToolTip("Vantle");

    panelGoes();
    ASSERT_TRUE(spinUntil([&] { return item->backend() == Backend::Strip; }));
    ASSERT_EQ(strips().size(), 1);
    StatusStrip* strip = strips().constFirst();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->title(), "CPU 12%  RAM 61%");
    EXPECT_EQ(strip->toolTip(), "Vantle");
    EXPECT_EQ(strip->icon().cacheKey(), icon.cacheKey());
    EXPECT_EQ(item->buttonRect(), strip->frameGeometry());
    // The item's name leaves the bus with the watcher's panel.
    EXPECT_TRUE(spinUntil([&] { return !nameIsOwned(service); }));

    QSignalSpy left(&*item, &StatusItem::leftClicked);
    QSignalSpy right(&*item, &StatusItem::rightClicked);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(strip, Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(left.size(), 1);
    ASSERT_EQ(right.size(), 1);
    EXPECT_EQ(left.at(0).at(0).toPoint(), strip->mapToGlobal(QPoint(5, 5)));
}

// A restarted watcher knows nothing of the items registered with the one before.
TEST_F(StatusItemFollowingTheWatcher, APanelThatRestartsHasTheItemRegisteredAgain) {
    panelComes();
    item.emplace();
    registeredItem();
    panelGoes();
    panelComes();
    const QString service = registeredItem();
    EXPECT_EQ(QDBusConnection::sessionBus().interface()->serviceOwner(service).value(),
              QDBusConnection::sessionBus().baseService());
}

// A panel that starts its watcher first and registers as the host later.
TEST_F(StatusItemFollowingTheWatcher, AWatcherWithoutAHostKeepsTheStripUntilAHostRegisters) {
    watcher.emplace();
    ASSERT_TRUE(watcher->isRunning());
    item.emplace();
    ASSERT_TRUE(spinUntil([&] { return item->backend() == Backend::Strip; }));
    EXPECT_TRUE(watcher->registeredItems().isEmpty());

    host.emplace();
    registeredItem();
    EXPECT_TRUE(strips().isEmpty());
}

TEST_F(StatusItemFollowingTheWatcher, AFlappingWatcherCostsAFewSwitchesASecondAndEndsWithTheItemShown) {
    panelComes();
    item.emplace();
    registeredItem();
    QSignalSpy switches(&*item, &StatusItem::backendChanged);

    // A hundred times a second, gone and back, for a second.
    QElapsedTimer clock;
    clock.start();
    watcher->flap(200, 5);
    ASSERT_TRUE(spinUntil([&] { return !watcher->isFlapping(); }));
    // It holds its name again: past the last pause, the item is shown that way, registered with it.
    ASSERT_TRUE(spinUntil(
        [&] {
            return item->backend() == Backend::StatusNotifier && nameIsOwned(watcher->registeredItems().constLast());
        },
        ServiceSignalGate::kLongestPauseMs));
    const double seconds = double(clock.elapsed()) / 1000;
    EXPECT_LE(switches.size(), 2 + kMostSwitchesPerSecond * seconds) << "over " << seconds << " s";
    // Each switch back registers once; a watcher that kept its name keeps the item.
    EXPECT_LE(watcher->registeredItems().size(), 1 + switches.size());
}

// Answers IsStatusNotifierHostRegistered with true, and refuses every item.
class RefusingWatcher : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("Get")) {
            return test::FakeServiceHost::reply(connection,
                                                message.createReply(QVariant::fromValue(QDBusVariant(true))));
        }
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            ++m_refused;
            return test::FakeServiceHost::reply(
                connection, message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("no items here")));
        }
        return false;
    }
    int refused() const { return m_refused; }

private:
    std::atomic<int> m_refused{0};
};

// Each refusal asks the watcher again through the pauses of a flood, which
// double: tries at about 0, 1, 3 and 7 s, where a fixed 500 ms pause made
// sixteen in 8 s, for as long as the program ran.
TEST_F(StatusItemFollowingTheWatcher, AWatcherThatAlwaysRefusesTheItemIsAskedEverLessOften) {
    auto* refusing = new RefusingWatcher;
    test::FakeServiceHost watcherHost(bus.address(), StatusNotifierItem::kWatcherService,
                                      StatusNotifierItem::kWatcherPath, refusing);
    ASSERT_TRUE(watcherHost.isRegistered());
    item.emplace();
    ASSERT_TRUE(spinUntil([&] { return refusing->refused() == 1; }));
    test::spinFor(8000);
    EXPECT_GE(refusing->refused(), 3) << "still asked";
    EXPECT_LE(refusing->refused(), 4);
}

// Answers IsStatusNotifierHostRegistered with true, except the first questions,
// which it leaves unanswered; takes every item that registers.
class SlowWatcher : public QDBusVirtualObject {
public:
    explicit SlowWatcher(int unanswered) : m_unanswered(unanswered) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("Get")) {
            if (m_unanswered-- > 0) {
                message.setDelayedReply(true);
                return true;
            }
            return test::FakeServiceHost::reply(connection,
                                                message.createReply(QVariant::fromValue(QDBusVariant(true))));
        }
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            const QMutexLocker lock(&m_mutex);
            m_items.append(message.arguments().value(0).toString());
            return test::FakeServiceHost::reply(connection, message.createReply());
        }
        return false;
    }
    QStringList items() const {
        const QMutexLocker lock(&m_mutex);
        return m_items;
    }

private:
    int m_unanswered;
    mutable QMutex m_mutex;
    QStringList m_items;
};

// A panel that starts under load: a question it leaves unanswered means the
// strip for now, not for the session.
TEST_F(StatusItemFollowingTheWatcher, AWatcherTooBusyToAnswerAtFirstGetsTheItemOnceItAnswers) {
    auto* slow = new SlowWatcher(1);
    test::FakeServiceHost watcherHost(bus.address(), StatusNotifierItem::kWatcherService,
                                      StatusNotifierItem::kWatcherPath, slow);
    ASSERT_TRUE(watcherHost.isRegistered());
    QElapsedTimer clock;
    clock.start();
    item.emplace();
    EXPECT_LT(clock.elapsed(), ServiceCall::kTimeoutMs / 2) << "the start waits for no answer";
    QList<Backend> shown;
    QObject::connect(&*item, &StatusItem::backendChanged, [&](Backend backend) { shown.append(backend); });
    ASSERT_TRUE(spinUntil([&] { return slow->items().size() == 1; }));
    EXPECT_EQ(shown, (QList<Backend>{Backend::Strip, Backend::StatusNotifier}));
    EXPECT_TRUE(strips().isEmpty());
}

}  // namespace
}  // namespace vantle::platform
