// The status item on a real X server (Xvfb from scripts/with-test-services),
// clicked with real pointer events.
#include "platform/service_call.h"
#include "platform/status_item.h"
#include "platform/status_notifier_item.h"
#include "platform/status_strip.h"

#include "support/event_loop.h"
#include "support/fake_service_host.h"
#include "support/own_process.h"
#include "support/private_bus.h"
#include "support/stall_watch.h"
#include "support/x11_screen.h"

#include <QApplication>
#include <QDBusVirtualObject>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QWindow>

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

using test::clickAt;
using test::PrivateBus;
using test::pixelsApartFrom;
using test::saveScreenshot;
using test::spinUntil;

class StatusItemOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        VANTLE_RUN_IN_OWN_PROCESS();
        // A session bus without a StatusNotifierWatcher.
        ASSERT_TRUE(bus.isRunning());
    }

    // The item's strip once the X server shows it; null when there is none.
    static StatusStrip* exposedStrip() {
        StatusStrip* strip = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<StatusStrip*>(widget)) strip = found;
        }
        const auto exposed = [&] { return strip->windowHandle() && strip->windowHandle()->isExposed(); };
        return strip != nullptr && spinUntil(exposed) ? strip : nullptr;
    }

    // The strip's button once Qt has caught up with the X server: right after
    // a resize, Qt may still be working through the server's news of an
    // earlier size, and its frame for the strip is then off by the difference.
    static QRect settledButtonRect(const StatusItem& item, const StatusStrip& strip) {
        QRect rect;
        spinUntil([&] {
            rect = item.buttonRect();
            return rect == test::serverGeometry(strip.winId());
        });
        return rect;
    }

    PrivateBus bus{PrivateBus::Kind::Session};
};

TEST_F(StatusItemOnX11, WithoutATrayAStripAtTheTopRightShowsIconAndTextAndTakesClicks) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    StatusItem item;
    ASSERT_TRUE(spinUntil([&] { return item.backend() == StatusItem::Backend::Strip; }));
    item.setTitle("CPU 42%  RAM 7.1 GB");
    StatusStrip* strip = exposedStrip();
    ASSERT_NE(strip, nullptr) << "no strip on screen";
    EXPECT_EQ(strip->toolTip(), "CPU 42%  RAM 7.1 GB");

    const QRect rect = settledButtonRect(item, *strip);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(rect.topRight(), area.topRight());

    // What the X server shows there: the icon, then the text.
    const QColor background = strip->palette().color(QPalette::Window);
    const QRect iconArea(rect.left() + 6, rect.top() + 3, StatusStrip::kIconSize, rect.height() - 6);
    const QRect textArea(iconArea.right() + 5, rect.top(), rect.right() - iconArea.right() - 10, rect.height() - 1);
    QImage screen;
    ASSERT_TRUE(spinUntil([&] {
        screen = test::grabScreen();
        return pixelsApartFrom(screen, textArea, background) > 50;
    })) << "no text drawn";
    EXPECT_GT(pixelsApartFrom(screen, iconArea, background), 20) << "no icon drawn";
    EXPECT_FALSE(saveScreenshot("status_strip.png").isEmpty());

    // Variable length: a shorter text makes a narrower strip, right edge in place.
    item.setTitle("CPU 4%");
    const QRect narrower = settledButtonRect(item, *strip);
    EXPECT_LT(narrower.width(), rect.width());
    EXPECT_EQ(narrower.topRight(), area.topRight());

    QSignalSpy left(&item, &StatusItem::leftClicked);
    QSignalSpy right(&item, &StatusItem::rightClicked);
    const QPoint center = narrower.center();
    ASSERT_TRUE(clickAt(center, 1));
    ASSERT_TRUE(spinUntil([&] { return left.size() == 1; }));
    EXPECT_EQ(left.at(0).at(0).toPoint(), center);
    ASSERT_TRUE(clickAt(center, 3));
    ASSERT_TRUE(spinUntil([&] { return right.size() == 1; }));
    EXPECT_EQ(right.at(0).at(0).toPoint(), center);
    EXPECT_EQ(left.size(), 1);
}

TEST_F(StatusItemOnX11, AfterEachNewTextTheStripShowsWhatAFullRepaintDraws) {
    StatusItem item;
    ASSERT_TRUE(spinUntil([&] { return item.backend() == StatusItem::Backend::Strip; }));
    item.setTitle("CPU 42%  RAM 7.1 GB");
    StatusStrip* strip = exposedStrip();
    ASSERT_NE(strip, nullptr) << "no strip on screen";

    // New readings repaint only their words; what the X server shows must still
    // be the whole face, as a repaint of everything draws it.
    for (const QString title : {"CPU 47%  RAM 7.1 GB", "CPU 47%  RAM 7.4 GB", "CPU 8%  RAM 7.4 GB",
                                "CPU 9%  RAM 7.4 GB", "CPU 9%  RAM 7.4 GB · 45°", "CPU 9%  RAM 7.4 GB · 46°"}) {
        item.setTitle(title);
        const QImage full = strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(spinUntil([&] {
            return test::grabScreen().copy(item.buttonRect()).convertToFormat(QImage::Format_RGB32) == full;
        })) << qPrintable(title);
    }
}

// Takes every call and answers none.
class MuteWatcher : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        message.setDelayedReply(true);
        return true;
    }
};

// Qt asks the session bus on the main thread, without a limit, whether its own
// tray could be a StatusNotifier item: never where the watcher keeps quiet.
TEST_F(StatusItemOnX11, AWatcherThatNeverAnswersGetsTheStripWithoutHoldingTheMainThread) {
    test::FakeServiceHost mute(bus.address(), StatusNotifierItem::kWatcherService, StatusNotifierItem::kWatcherPath,
                               new MuteWatcher);
    ASSERT_TRUE(mute.isRegistered());
    test::StallWatch stalls;
    StatusItem item;
    ASSERT_TRUE(spinUntil([&] { return item.backend() == StatusItem::Backend::Strip; }));
    EXPECT_NE(exposedStrip(), nullptr);
    EXPECT_LT(stalls.longestMs(), ServiceCall::kTimeoutMs / 2);
}

TEST_F(StatusItemOnX11, WithOnlyAnXEmbedTrayAnIconWithTheTextInItsTooltip) {
    QProcess tray;
    tray.start("/usr/bin/trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "22",
                                   "--SetDockType", "false", "--transparent", "false"});
    ASSERT_TRUE(tray.waitForStarted()) << "trayer (scripts/install-deps)";
    ASSERT_TRUE(spinUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));

    {
        StatusItem item;
        ASSERT_TRUE(spinUntil([&] { return item.backend() == StatusItem::Backend::SystemTray; }));
        item.setTitle("CPU 42%");
        auto* icon = item.findChild<QSystemTrayIcon*>();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->toolTip(), "CPU 42%");
        // The tray squeezes what it gets into a square: it gets the icon, never the text.
        EXPECT_EQ(icon->icon().cacheKey(), item.icon().cacheKey());

        // Embedded in the tray at the top right. The tray moves and resizes the
        // icon after it embeds it: a click is only sure to land once the place
        // stays put across a look at the screen and the icon shows there.
        const int middle = QGuiApplication::primaryScreen()->geometry().center().x();
        QRect rect;
        ASSERT_TRUE(spinUntil(
            [&] {
                const QRect seen = item.buttonRect();
                const QImage screen = test::grabScreen();
                const bool settled = seen == item.buttonRect() && seen == rect;
                rect = item.buttonRect();
                return settled && rect.left() > middle && test::pixelsDrawnOn(screen, rect) > 10;
            },
            20000))
            << "never embedded and shown, last at " << rect.x() << "," << rect.y();
        EXPECT_LE(rect.height(), 22);
        EXPECT_LT(rect.top(), 22);
        EXPECT_FALSE(saveScreenshot("status_tray.png").isEmpty());

        QSignalSpy left(&item, &StatusItem::leftClicked);
        QSignalSpy right(&item, &StatusItem::rightClicked);
        ASSERT_TRUE(clickAt(rect.center(), 1));
        ASSERT_TRUE(spinUntil([&] { return left.size() == 1; }));
        EXPECT_EQ(left.at(0).at(0).toPoint(), rect.center());
        ASSERT_TRUE(clickAt(rect.center(), 3));
        ASSERT_TRUE(spinUntil([&] { return right.size() == 1; }));
        EXPECT_EQ(left.size(), 1);
    }
    tray.terminate();
    tray.waitForFinished(3000);
}

}  // namespace
}  // namespace vantle::platform
