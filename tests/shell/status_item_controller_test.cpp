// The status item as the desktop's panel sees it: a StatusNotifierItem on a
// private session bus with a stand-in watcher and panel, clicked over D-Bus.
#include "shell/status_item_controller.h"

#include "platform/notification_center.h"
#include "platform/status_item.h"
#include "platform/status_strip.h"
#include "sampling/cpu_monitor.h"
#include "settings/menu_bar_config.h"
#include "settings/ui_customization_store.h"
#include "shell/menu_bar_refresh_pipeline.h"
#include "shell/overlay_window_controller.h"
#include "shell/popover_controller.h"
#include "shell/popover_panel.h"
#include "shell/ui_visibility.h"
#include "status/menu_bar_status_formatter.h"

#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/fake_status_notifier_host.h"
#include "support/fake_status_notifier_watcher.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace vantle {
namespace {

using test::spinUntil;

// Flattens one menu level for comparison with a list: a separator becomes "-", and a submenu
// appears by its title only, without its entries.
QStringList titles(const QMenu& menu) {
    QStringList out;
    for (const QAction* action : menu.actions())
        out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// Returns the raw values stored in the actions' data, not the texts shown, in menu order. An entry
// titled "Bitcoin" is thus reported as "btc".
QStringList checked(const QMenu& menu) {
    QStringList out;
    for (const QAction* action : menu.actions()) {
        if (action->isChecked()) out.append(action->data().toString());
    }
    return out;
}

// Gives null when no entry has the title, and also when the entry found carries no submenu.
// Callers assert on the result before they use it.
QMenu* submenu(const QMenu& menu, const QString& title) {
    for (const QAction* action : menu.actions()) {
        if (action->text() == title) return action->menu();
    }
    return nullptr;
}

// Finds an entry by its raw value, so it does not depend on the wording. It gives null when
// nothing matches, and callers here trigger the result directly, so the value must exist in the
// menu.
QAction* actionFor(const QMenu& menu, const QString& raw) {
    for (QAction* action : menu.actions()) {
        if (action->data().toString() == raw) return action;
    }
    return nullptr;
}

// A shown popover wakes the shared monitors: no daemon of this machine may
// answer them, and their bus stays until they are stopped.
class StatusItemOnThePanel : public test::DefaultsSandbox {
protected:
    // The order matters: the buses must run before anything connects to them, and the watcher and
    // the panel's host must be up before the controller is made, so that its item finds a status
    // area and does not fall back to the strip. The setup ends once the item has registered, and
    // its service name is kept for the calls and property reads.
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
        ASSERT_TRUE(test::processSystemBus().isRunning());
        ASSERT_TRUE(sessionBus.isRunning());
        watcher.emplace();
        ASSERT_TRUE(watcher->isRunning());
        host.emplace();
        controller.emplace();
        ASSERT_TRUE(spinUntil([&] { return watcher->registeredItems().size() == 1; }));
        ASSERT_EQ(controller->statusItem().backend(), platform::StatusItem::Backend::StatusNotifier);
        service = watcher->registeredItems().constFirst();
    }

    // Reads the label over D-Bus as the panel would. An empty optional means that the read failed,
    // which stays distinct from a label that is empty.
    std::optional<QString> panelLabel() {
        const auto label = host->itemProperty(service, QStringLiteral("XAyatanaLabel"));
        return label ? std::optional(label->toString()) : std::nullopt;
    }
    // Collects the labels carried by the item's change signals, in the order the host heard them.
    // Other signals are skipped, and one without an argument counts as an empty label.
    QStringList heardLabels() const {
        QStringList out;
        for (const auto& heard : host->heard()) {
            if (heard.name == u"XAyatanaNewLabel") out.append(heard.arguments.value(0).toString());
        }
        return out;
    }

    // Declared first and so destroyed last: the controller, the host and the watcher go while
    // their bus still runs.
    test::PrivateBus sessionBus{test::PrivateBus::Kind::Session};
    std::optional<test::FakeStatusNotifierWatcher> watcher;
    std::optional<test::FakeStatusNotifierHost> host;
    std::optional<StatusItemController> controller;
    QString service;
};

TEST_F(StatusItemOnThePanel, ChangesHandedOverTogetherRenderOnceInThatWakeUpAndShowTheFormattersTitle) {
    MenuBarRefreshPipeline& pipeline = controller->pipeline();
    // The spy is attached before the rebuild, so the new pipeline's first render is counted as
    // number one.
    QSignalSpy renders(&pipeline, &MenuBarRefreshPipeline::statusItemRefreshed);
    pipeline.rebuildRefreshPipeline();
    // A new pipeline renders once with the values it finds.
    ASSERT_TRUE(spinUntil([&] { return renders.size() == 1; }));
    // The host starts to listen only after this first render, so it never hears that one. After
    // three bursts there are 4 renders and 3 heard labels, which is why the count below is
    // compared with renders.size() - 1.
    EXPECT_EQ(panelLabel(), MenuBarStatusFormatter::statusItemTitle());
    host->listenTo(service);

    // A burst of changes in one event, as a hand-over of the monitors' results
    // brings them: the render follows before the main thread waits for
    // anything (a timer's render would not have come yet), and only one.
    CPUMonitor& cpu = CPUMonitor::shared();
    // Within one burst the load rises in steps of 9. Burst 0 goes from 10 to 91, burst 1 ends at
    // 92 and burst 2 at 93, so ten changes arrive together and the last one differs from burst to
    // burst.
    for (int burst = 0; burst < 3; ++burst) {
        const qsizetype before = renders.size();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&cpu, burst] {
                for (int i = 0; i < 10; ++i) cpu.applyCPUUsage(10 + 9 * i + burst, {}, false);
            },
            Qt::QueuedConnection);
        // processEvents() without a wait flag handles what is pending and returns without
        // blocking. Five turns leave room for the queued call and the render it causes, but not
        // for a render that waits on a timer.
        for (int turn = 0; turn < 5 && renders.size() == before; ++turn) QCoreApplication::processEvents();
        EXPECT_EQ(renders.size(), before + 1) << burst;
    }
    const qsizetype afterBursts = renders.size();
    // Gives a delayed second render time to show itself: the count must still be the one taken
    // after the bursts.
    test::spinFor(400);
    EXPECT_EQ(renders.size(), afterBursts) << "no render of its own later";

    const QString title = MenuBarStatusFormatter::statusItemTitle();
    EXPECT_EQ(controller->statusItem().title(), title);
    // The panel hears each render once, the last with the title shown.
    ASSERT_TRUE(spinUntil([&] { return heardLabels().size() == renders.size() - 1; }));
    EXPECT_EQ(heardLabels().constLast(), title);
    EXPECT_EQ(panelLabel(), title);
}

TEST_F(StatusItemOnThePanel, ActivateTogglesThePanelAndReportsItShown) {
    const PopoverController& popover = controller->popover();
    // The click travels over the private bus, so its effect is waited for, unlike the direct
    // togglePopover() calls in other tests.
    ASSERT_TRUE(host->click(service, "Activate", 1200, 10));
    ASSERT_TRUE(spinUntil([&] { return popover.isVisible(); }));
    EXPECT_TRUE(UIVisibility::shared().isPopoverShown());
    // The panel gives no rectangle: the panel hangs below the click point.
    const QRect frame = popover.menuPanel()->frameGeometry();
    EXPECT_EQ(frame.size(), PopoverPanel::kSize);

    // The same call now hides the panel. It is hidden and not closed, which is why menuPanel() is
    // still there afterwards.
    ASSERT_TRUE(host->click(service, "Activate", 1200, 10));
    ASSERT_TRUE(spinUntil([&] { return !popover.isVisible(); }));
    EXPECT_FALSE(UIVisibility::shared().isPopoverShown());
    // Kept for the next show.
    EXPECT_NE(popover.menuPanel(), nullptr);
}

TEST_F(StatusItemOnThePanel, TheContextMenuPopsUpTheStatusMenuAndLeavesTheShownPanelOpen) {
    controller->togglePopover(QPoint(400, 5));
    ASSERT_TRUE(controller->popover().isVisible());

    ASSERT_TRUE(host->click(service, "ContextMenu", 400, 5));
    QMenu* menu = nullptr;
    // The menu is no child reachable through the controller here, so it is picked up as the
    // application's active popup. The condition stores the pointer as it tests it.
    ASSERT_TRUE(spinUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    // Entry 0 is the overlay's, so the entry that opens the window is at index 1. value() gives an
    // empty string if the menu is shorter, and the comparison then fails without a crash.
    EXPECT_EQ(titles(*menu).value(1), StatusItemController::kOpenTitle);
    EXPECT_TRUE(controller->popover().isVisible());
    menu->close();
}

TEST_F(StatusItemOnThePanel, LayoutAndSlotChoicesChangeTheTextAtOnce) {
    MenuBarConfig::setSlots({MenuBarSlot::cpu});
    MenuBarConfig::setLayout(MenuBarLayout::inline_);
    // Renders at once, so that the title saved below belongs to the settings just written and not
    // to the ones before them.
    controller->pipeline().refreshStatusItem();
    const QString before = controller->statusItem().title();

    auto menu = controller->buildStatusMenu();
    QMenu* slotMenu = submenu(*menu, StatusItemController::kSlotsMenuTitle);
    ASSERT_NE(slotMenu, nullptr);
    // trigger() runs the entry's handler before it returns. The new slot is appended after the
    // CPU, and the title is read with no event loop turn, so the handler itself must refresh it.
    actionFor(*slotMenu, "ram")->trigger();
    EXPECT_EQ(MenuBarConfig::slots(), (QList<MenuBarSlot>{MenuBarSlot::cpu, MenuBarSlot::ram}));
    const QString withRam = controller->statusItem().title();
    EXPECT_EQ(withRam, MenuBarStatusFormatter::statusItemTitle());
    EXPECT_NE(withRam, before);

    QMenu* layoutMenu = submenu(*menu, StatusItemController::kLayoutMenuTitle);
    ASSERT_NE(layoutMenu, nullptr);
    // The RAM slot is still chosen at this point, so the title can only match the earlier one if
    // the minimal layout ignores it.
    actionFor(*layoutMenu, "minimal")->trigger();
    EXPECT_EQ(MenuBarConfig::layout(), MenuBarLayout::minimal);
    EXPECT_EQ(controller->statusItem().title(), before);  // minimal shows the CPU alone
    // The panel hears it too.
    EXPECT_TRUE(spinUntil([&] { return panelLabel() == before; }));
}

TEST_F(StatusItemOnThePanel, APanelThatGoesTakesTheShownPanelWithItAndTheStripOpensItAgain) {
    controller->togglePopover(QPoint(1200, 10));
    ASSERT_TRUE(controller->popover().isVisible());
    // The panel goes first, then the watcher. With no status area left on the bus the item
    // switches to its strip, and the popover that belonged to the old item must close with it.
    host.reset();
    watcher.reset();
    ASSERT_TRUE(spinUntil([&] { return controller->statusItem().backend() == platform::StatusItem::Backend::Strip; }));
    EXPECT_FALSE(controller->popover().isVisible());
    EXPECT_FALSE(UIVisibility::shared().isPopoverShown());

    // A click on the strip: the panel hangs from the strip, not from the click on the old panel.
    platform::StatusStrip* strip = nullptr;
    // The strip is a window of its own and is found among the top-level widgets by its type.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<platform::StatusStrip*>(widget)) strip = found;
    }
    ASSERT_NE(strip, nullptr);
    const QRect rect = controller->statusItem().buttonRect();
    ASSERT_EQ(rect, strip->frameGeometry());
    // Sent straight to the widget, so the click is handled before the call returns and the popover
    // can be checked without a wait.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rect().center());
    ASSERT_TRUE(controller->popover().isVisible());
    EXPECT_EQ(controller->popover().menuPanel()->frameGeometry(),
              PopoverPanel::frameFor(rect, QGuiApplication::primaryScreen()->availableGeometry()));
}

// A desktop without a status area: the item is our own strip.
class StatusItemOnItsStrip : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        // The process of its own comes first, as the shared stores, monitors and overlay keep
        // their state for the life of a process.
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
        ASSERT_TRUE(test::processSystemBus().isRunning());
    }
    // A private bus with no watcher on it: the item finds no status area even when the desktop
    // running the tests has one.
    test::PrivateBus sessionBus{test::PrivateBus::Kind::Session};
};

TEST_F(StatusItemOnItsStrip, TheMenuListsTheActionsLayoutsAndAllEightSlotsWithTheirCheckMarks) {
    // Written before the menu is built, as the check marks are taken from the configuration. The
    // slots chosen are the second and the seventh of the eight.
    MenuBarConfig::setSlots({MenuBarSlot::temp, MenuBarSlot::btc});
    MenuBarConfig::setLayout(MenuBarLayout::combined);
    StatusItemController controller;
    auto menu = controller.buildStatusMenu();
    EXPECT_EQ(titles(*menu), (QStringList{"Show Game Overlay (⌥⇧O)", "Open Vantle", "Launch App with FPS HUD…", "-",
                                          "Menu Bar Layout", "Menu Bar Slots", "-", "Quit Vantle"}));
    QMenu* layouts = submenu(*menu, "Menu Bar Layout");
    ASSERT_NE(layouts, nullptr);
    EXPECT_EQ(titles(*layouts), (QStringList{"Compact", "Inline", "Minimal"}));
    // The raw value differs from the title shown: the entry "Compact" stands for "combined".
    EXPECT_EQ(checked(*layouts), QStringList{"combined"});
    QMenu* slotMenu = submenu(*menu, "Menu Bar Slots");
    ASSERT_NE(slotMenu, nullptr);
    EXPECT_EQ(titles(*slotMenu),
              (QStringList{"CPU", "Temp", "RAM", "Power", "Network", "Battery", "Bitcoin", "Thermal weather"}));
    EXPECT_EQ(checked(*slotMenu), (QStringList{"temp", "btc"}));

    // The overlay entry says what a click will do.
    OverlayWindowController::shared().show();
    // The menu is built anew for each call, so its first entry reflects whether the overlay is
    // visible at that moment. Triggering that entry hides the overlay again.
    EXPECT_EQ(titles(*controller.buildStatusMenu()).value(0), "Hide Game Overlay (⌥⇧O)");
    controller.buildStatusMenu()->actions().value(0)->trigger();
    EXPECT_FALSE(OverlayWindowController::shared().isVisible());
}

TEST_F(StatusItemOnItsStrip, MenuValuesThatNameNoLayoutOrSlotChangeNothing) {
    StatusItemController controller;
    MenuBarConfig::setSlots({MenuBarSlot::cpu});
    MenuBarConfig::setLayout(MenuBarLayout::inline_);
    int posts = 0;
    QObject context;
    // Added after the two settings above were written, so their own notifications are not counted.
    platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &context, [&](const auto&) { ++posts; });
    // Each string is tried both as a layout and as a slot. "Inline", "compact" and "CPU" resemble
    // menu titles but are not raw values: matching is case-sensitive, and the raw name of the
    // compact layout is "combined".
    for (const char* raw : {"", "Inline", "compact", "CPU", "gpu"}) {
        controller.setMenuBarLayout(raw);
        controller.toggleMenuBarSlot(raw);
    }
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(MenuBarConfig::slots(), QList<MenuBarSlot>{MenuBarSlot::cpu});
    // The checked layout chosen again is written again.
    controller.setMenuBarLayout("inline");
    // Writing an unchanged layout still posts the change, so observers are told even when the
    // value stays the same.
    EXPECT_EQ(posts, 1);
}

TEST_F(StatusItemOnItsStrip, AClickGoesToTheMainWindowByChoiceButAlwaysClosesAShownPanel) {
    StatusItemController controller;
    QSignalSpy requests(&controller, &StatusItemController::mainWindowRequested);

    controller.togglePopover(QPoint(700, 5));
    ASSERT_TRUE(controller.popover().isVisible());
    // The preference changes while the popover is up. The next click must still close it and must
    // not ask for the window, or the panel would stay open with no click left to close it.
    UICustomizationStore::shared().setMenubarClick(MenubarClickBehavior::mainWindow);
    controller.togglePopover(QPoint(700, 5));
    EXPECT_FALSE(controller.popover().isVisible());
    EXPECT_EQ(requests.size(), 0);

    // With nothing shown, the same click now follows the preference: the popover stays closed and
    // one request goes out. Its empty map names no tab.
    controller.togglePopover(QPoint(700, 5));
    EXPECT_FALSE(controller.popover().isVisible());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests.at(0).at(0).toMap().isEmpty());

    // "Open Vantle" closes the panel and asks for the Monitor tab.
    UICustomizationStore::shared().setMenubarClick(MenubarClickBehavior::popover);
    controller.togglePopover(QPoint(700, 5));
    ASSERT_TRUE(controller.popover().isVisible());
    controller.openMainWindowFromMenu();
    EXPECT_FALSE(controller.popover().isVisible());
    ASSERT_EQ(requests.size(), 2);
    // The menu's entry names its tab by the raw value, and it asks for the window although the
    // click behaviour is set to the popover.
    EXPECT_EQ(requests.at(1).at(0).toMap(), (QVariantMap{{"tab", "Monitor"}}));
}

TEST_F(StatusItemOnItsStrip, TheLauncherOffersTheInstalledApplicationsAndStartsTheChosenOne) {
    QTemporaryDir share;
    const QString folder = share.path() + "/applications";
    QDir().mkpath(folder + "/b");
    // Writes one desktop entry below the folder, with the group header and type that the entries
    // share. The file is flushed and closed when the QFile goes out of scope, so it is complete
    // before the launcher reads it.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\n" + text);
    };
    const QString launched = share.filePath("launched");
    // The path is quoted so that it stays one argument even if the temporary folder's name holds a
    // space. Starting this entry creates the file, and that proves the launch.
    write("alpha.desktop", "Name=Alpha\nExec=/usr/bin/touch \"" + launched.toUtf8() + "\"\n");
    write("twin.desktop", "Name=Twin\nExec=twin\n");
    // Two entries share the name Twin, so the launcher has to add their ids to tell them apart. In
    // the id the subfolder is joined with a dash: b/twin.desktop becomes b-twin.desktop.
    write("b/twin.desktop", "Name=Twin\nExec=twin\n");
    const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
    // Points the search for applications at the temporary folder. It has to be set before the
    // launcher lists them, and the saved value goes back at the end.
    qputenv("XDG_DATA_DIRS", share.path().toUtf8());

    StatusItemController controller;
    QStringList offered;
    QString button;
    const auto choose = [&](const QString& choice) {
        // launchWithHUD() blocks in the dialog, so the answer is scheduled first and runs inside
        // the dialog's own event loop. The references stay valid because the dialog must be
        // finished before choose() returns. The choice is copied into the callback.
        QTimer::singleShot(0, [&, choice] {
            ASSERT_TRUE(spinUntil([] { return qobject_cast<QInputDialog*>(QApplication::activeModalWidget()); }));
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            offered = dialog->comboBoxItems();
            button = dialog->okButtonText();
            // An empty choice stands for cancelling the dialog. The offered names and the button's
            // text are recorded before either answer.
            if (choice.isEmpty()) {
                dialog->reject();
            } else {
                dialog->setTextValue(choice);
                dialog->accept();
            }
        });
        controller.launchWithHUD();
    };
    choose({});
    EXPECT_EQ(offered, (QStringList{"Alpha", "Twin (b-twin.desktop)", "Twin (twin.desktop)"}));
    EXPECT_EQ(button, "Launch with FPS HUD");
    // A launch would happen in another process, so time is given for its file to appear before its
    // absence is checked.
    test::spinFor(200);
    EXPECT_FALSE(QFile::exists(launched));

    choose("Alpha");
    EXPECT_TRUE(spinUntil([&] { return QFile::exists(launched); }));
    qputenv("XDG_DATA_DIRS", savedDirs);
}

}  // namespace
}  // namespace vantle
