/*
 * Checks that a status item reaches a desktop panel over D-Bus: the properties the panel reads,
 * the signals it hears on a change, and the clicks it sends back. The fixture brings up the bus,
 * portal, watcher and host before it makes the item, then keeps the name the item registered,
 * through which the tests reach it from the panel's side. What crosses the bus takes time, so the
 * tests spin the event loop until the expected count or state is there. The last two tests need no
 * bus: they check the byte order of the pixmaps and the contrast of the artwork.
 */
#include "platform/status_icon.h"
#include "platform/status_item.h"
#include "platform/status_notifier_item_adaptor.h"

#include "support/event_loop.h"
#include "support/fake_portal.h"
#include "support/fake_status_notifier_host.h"
#include "support/fake_status_notifier_watcher.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

namespace vantle::platform {
namespace {

using Name = Appearance::Name;
using test::FakePortal;
using test::FakeStatusNotifierHost;
using test::FakeStatusNotifierWatcher;
using test::PrivateBus;
using test::spinUntil;

QDBusConnectionInterface* busDaemon() { return QDBusConnection::sessionBus().interface(); }

// A dark desktop with a StatusNotifierWatcher and a panel that draws its items.
class StatusItemOnTheBus : public ::testing::Test {
protected:
    // The order matters: the item takes its artwork from the desktop's scheme and its backend from
    // the watcher and host, so all of these stand before it is made. A failed ASSERT here keeps
    // the test body from running, so the tests may use the optionals and the name unchecked.
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(portal.isRunning());
        // The desktop's scheme is asked for without waiting: answered before the item is made.
        ASSERT_TRUE(spinUntil([] { return Appearance::shared().systemAppearance() == Name::darkAqua; }));
        watcher.emplace();
        ASSERT_TRUE(watcher->isRunning());
        host.emplace();
        item.emplace();
        // Registration arrives through the event loop. Waiting for exactly one entry also makes
        // the constFirst() below valid.
        ASSERT_TRUE(spinUntil([&] { return watcher->registeredItems().size() == 1; }));
        ASSERT_EQ(item->backend(), StatusItem::Backend::StatusNotifier);
        service = watcher->registeredItems().constFirst();
    }

    // Members are destroyed in reverse order, so the item goes first and the bus outlives
    // everything connected to it. The portal takes the bus's address and must stay declared after
    // it.
    PrivateBus bus{PrivateBus::Kind::Session};
    FakePortal portal{bus.address(), uint(1)};
    // Optional, so that SetUp can make these three only once the portal has answered, and a test
    // can destroy the item early.
    std::optional<FakeStatusNotifierWatcher> watcher;
    std::optional<FakeStatusNotifierHost> host;
    std::optional<StatusItem> item;
    QString service;
};

TEST_F(StatusItemOnTheBus, RegistersItsOwnNameAndShowsItsFace) {
    EXPECT_EQ(item->backend(), StatusItem::Backend::StatusNotifier);
    // The owner of a well-known name is reported as a unique connection name; equality with
    // baseService() shows that this process holds the name.
    EXPECT_EQ(busDaemon()->serviceOwner(service).value(), QDBusConnection::sessionBus().baseService());
    EXPECT_TRUE(item->buttonRect().isEmpty());

    item->setTitle("CPU 12%  RAM 61%");
    // Each value is compared as a QVariant. Menu is checked apart from these because it holds an
    // object path.
    const std::pair<const char*, QVariant> fixed[] = {
        {"XAyatanaLabel", QString("CPU 12%  RAM 61%")},
        {"XAyatanaLabelGuide", QString()},
        {"Id", QCoreApplication::applicationName()},
        {"Category", QString("ApplicationStatus")},
        {"Status", QString("Active")},
        {"ItemIsMenu", false},
    };
    for (const auto& [name, expected] : fixed) {
        const auto value = host->itemProperty(service, name);
        // Stops before the dereference below if the host got no value.
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(*value, expected) << name;
    }
    const auto menu = host->itemProperty(service, "Menu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(*menu).path(), "/NO_DBUSMENU");

    const auto toolTip = host->toolTip(service);
    ASSERT_TRUE(toolTip);
    // No tooltip has been set yet, so the title stands in for it.
    EXPECT_EQ(toolTip->title, "CPU 12%  RAM 61%");

    // The program's own artwork, both sizes, drawn for the desktop's dark
    // scheme (not for the program's light palette).
    EXPECT_EQ(item->panelAppearance(), Name::darkAqua);
    const auto pixmaps = host->iconPixmap(service);
    ASSERT_TRUE(pixmaps);
    ASSERT_EQ(pixmaps->size(), 2);
    EXPECT_EQ(pixmaps->at(0).width, 18);
    EXPECT_EQ(pixmaps->at(1).width, 36);
    EXPECT_EQ(*pixmaps, toStatusNotifierPixmaps(statusIcon(Name::darkAqua)));

    // Destroying the item must also give up its name, which the bus daemon shows only after a
    // moment.
    item.reset();
    EXPECT_TRUE(spinUntil([&] { return !busDaemon()->isServiceRegistered(service).value(); }));
}

// heard() keeps growing through the test, so the counts waited for are totals: 2 after the first
// title, 3 after the tooltip, 5 after the second title and the new icon. Indexes go on from there.
TEST_F(StatusItemOnTheBus, AnnouncesEachChangeOfItsFaceAndNothingElse) {
    host->listenTo(service);

    item->setTitle("CPU 12%");
    // Two signals for one title: while the item has no tooltip of its own, the title is its
    // tooltip as well.
    ASSERT_TRUE(spinUntil([&] { return host->heard().size() == 2; }));
    EXPECT_EQ(host->heard()[0].name, "XAyatanaNewLabel");
    EXPECT_EQ(host->heard()[0].arguments, (QVariantList{QString("CPU 12%"), QString()}));
    EXPECT_EQ(host->heard()[1].name, "NewToolTip");

    // A re-render that changes nothing sends nothing; signals arrive in order,
    // so the tooltip's announcement after it shows nothing came before it.
    item->setTitle("CPU 12%");
    item->setIcon(item->icon());
    item->setToolTip("Vantle");
    ASSERT_TRUE(spinUntil([&] { return host->heard().size() == 3; }));
    EXPECT_EQ(host->heard()[2].name, "NewToolTip");
    EXPECT_EQ(host->toolTip(service)->title, "Vantle");

    // With a tooltip of its own, a new title changes the label only.
    item->setTitle("CPU 13%");
    // The item started with the artwork for darkAqua, so the one for aqua is a real change and
    // must be announced.
    const QIcon other = statusIcon(Name::aqua);
    item->setIcon(other);
    ASSERT_TRUE(spinUntil([&] { return host->heard().size() == 5; }));
    EXPECT_EQ(host->heard()[3].name, "XAyatanaNewLabel");
    EXPECT_EQ(host->heard()[3].arguments.value(0), "CPU 13%");
    EXPECT_EQ(host->heard()[4].name, "NewIcon");
    EXPECT_EQ(host->iconPixmap(service), toStatusNotifierPixmaps(other));
    EXPECT_EQ(host->itemProperty(service, "XAyatanaLabel"), QVariant("CPU 13%"));
}

// Activate becomes a left click; ContextMenu and SecondaryActivate both become right clicks. The
// spies are made anew for each method, so every count starts at zero, and they are read without
// spinning: the click must have been delivered by the time click() returns.
TEST_F(StatusItemOnTheBus, HostClicksBecomeLeftAndRightClicksAtTheirPoint) {
    struct Case {
        const char* method;
        bool left;
    };
    for (const Case& c : {Case{"Activate", true}, Case{"ContextMenu", false}, Case{"SecondaryActivate", false}}) {
        QSignalSpy left(&*item, &StatusItem::leftClicked);
        QSignalSpy right(&*item, &StatusItem::rightClicked);
        ASSERT_TRUE(host->click(service, c.method, 1180, 12)) << c.method;
        QSignalSpy& expected = c.left ? left : right;
        ASSERT_EQ(expected.size(), 1) << c.method;
        EXPECT_EQ(expected.at(0).at(0).toPoint(), QPoint(1180, 12)) << c.method;
        EXPECT_EQ((c.left ? right : left).size(), 0) << c.method;
    }
}

// The pixel 0xFF112233 must come out as the bytes ff 11 22 33, alpha first, although a
// little-endian machine holds it in memory as 33 22 11 ff. One pixel is opaque and the other
// wholly clear, so a passage through premultiplied alpha changes neither.
TEST(StatusNotifierPixmaps, AreArgb32InNetworkByteOrder) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0xFF112233);
    image.setPixel(1, 0, 0x00000000);
    const StatusNotifierPixmaps pixmaps = toStatusNotifierPixmaps(QIcon(QPixmap::fromImage(image)));
    ASSERT_EQ(pixmaps.size(), 1);
    EXPECT_EQ(pixmaps[0].width, 2);
    EXPECT_EQ(pixmaps[0].height, 1);
    EXPECT_EQ(pixmaps[0].argb32, QByteArray::fromHex("ff11223300000000"));
}

TEST(StatusIcon, IsLightOnADarkPanelAndDarkOnALightOne) {
    struct Case {
        QColor window;
        Name appearance;
    };
    for (const Case& c : {Case{QColor(30, 30, 30), Name::darkAqua}, Case{QColor(240, 240, 240), Name::aqua}}) {
        // A palette made from one colour uses it for its window too, which gives the panel's
        // background here.
        const Name appearance = appearanceOf(QPalette(c.window));
        EXPECT_EQ(appearance, c.appearance) << c.window.name().toStdString();
        const QIcon icon = statusIcon(appearance);
        EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{18, 18}, {36, 36}}));
        // Every drawn pixel of the artwork contrasts with the panel.
        const QImage image = icon.pixmap(QSize(36, 36), 1.0).toImage();
        // Counted so that an empty image, which would pass the contrast check without one
        // comparison, fails the test.
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Soft edges blend into the panel and have no contrast of their own to measure.
                if (pixel.alpha() < 200) continue;
                ++drawn;
                // The dark window has a lightness of about 0.12, so drawn pixels must be above
                // 0.82; the light one has about 0.94, so they must be below 0.24.
                EXPECT_GT(std::abs(pixel.lightnessF() - c.window.lightnessF()), 0.7);
            }
        }
        EXPECT_GT(drawn, 50);
    }
}

}  // namespace
}  // namespace vantle::platform
