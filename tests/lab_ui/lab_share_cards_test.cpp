/*
 * Covers the cards that hand something out: a snapshot file, a copied alibi text and the desktop
 * widget. The snapshot tests click through to a written file and then to the file manager, over
 * private buses and a private runtime folder, once with a service that answers, once with a write
 * that must fail and once with services that stay silent. Saving goes on after the click returns,
 * so its results are awaited through the toasts. The alibi and widget cards act within the click
 * and are checked straight after it.
 */
#include "lab/kelvas_snapshot_card.h"
#include "lab/thermal_detective.h"
#include "lab_ui/lab_alibi_card.h"
#include "lab_ui/lab_desktop_widget_controller.h"
#include "lab_ui/lab_snapshot_card.h"
#include "lab_ui/lab_widget_card.h"
#include "platform/user_defaults.h"
#include "sampling/process_monitor.h"
#include "settings/settings_keys.h"
#include "ui_kit/minimal_button.h"

#include "lab_ui/recording_card_host.h"
#include "support/event_loop.h"
#include "support/fake_file_manager.h"
#include "support/fake_service_host.h"
#include "support/fixture_tree.h"
#include "support/own_process.h"
#include "support/private_bus.h"
#include "support/silent_service.h"
#include "support/stall_watch.h"
#include "support/url_catcher.h"
#include "support/view_test_support.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Also notes the cards in the folder at the moment of each toast.
class CardCountingHost : public test::RecordingCardHost {
public:
    explicit CardCountingHost(QString folder) : m_folder(std::move(folder)) {}
    void showToast(const QString& text) override {
        RecordingCardHost::showToast(text);
        // Runs inside the card's own call, so it sees just what had been written by then; listing
        // the folder after the wait could not prove that order. A later toast overwrites the list.
        cardsAtToast = QDir(m_folder).entryList({QStringLiteral("*.kelvascard")}, QDir::Files);
    }
    QStringList cardsAtToast;

private:
    QString m_folder;
};

// The snapshot card over a process monitor of a fixture machine, with the
// desktop's file manager on a session bus of the test's own and a runtime
// folder of its own (other programs' tests write cards too).
class SnapshotCardTest : public test::ViewTest {
protected:
    void SetUp() override {
        // Qt keeps the first session bus connection: the file manager must be on it.
        VANTLE_RUN_IN_OWN_PROCESS();
        ViewTest::SetUp();
        // Asserted first, since without the bus and the registered name a missing request would
        // say nothing about the card.
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(fileManager.isRegistered());
        ASSERT_TRUE(runtime.isValid());
        // Must be set before a test asks for the cards' folder, which is expected to lie beneath
        // this path.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void TearDown() override {
        // The export starts the monitor, so it is stopped here while the fixture tree it reads
        // still exists.
        processes.stop();
        ViewTest::TearDown();
    }
    QTemporaryDir runtime;
    // The order of these members matters: the file manager needs the address of a bus already
    // built, and the monitor needs the root of the machine. They are destroyed in reverse, users
    // before what they use.
    test::PrivateBus bus{test::PrivateBus::Kind::Session};
    test::FakeFileManager fileManager{bus.address()};
    test::FixtureTree machine{QStringLiteral("linux/intel-laptop")};
    ProcessMonitor processes{machine.root()};
    test::RecordingCardHost host;
};

TEST_F(SnapshotCardTest, CardSavedOnlyOnceTheFileIsWrittenAndShown) {
    const QString folder = KelvasSnapshotCard::folder();
    // Guards the folder before anything is written, so the test cannot drop cards among those of
    // another program.
    ASSERT_TRUE(folder.startsWith(runtime.path()));
    CardCountingHost counting(folder);
    LabSnapshotCard card(counting, processes);
    card.findChild<MinimalButton*>()->click();
    // A reference, not a copy: the list is still empty here and is filled when the toast comes.
    const QStringList& cardsAtToast = counting.cardsAtToast;

    EXPECT_TRUE(processes.isRunning()) << "the top processes are sampled for the next card";
    // The click only starts the export; the write and the toast follow while the event loop turns.
    ASSERT_TRUE(test::spinUntil([&] { return !counting.toasts.isEmpty(); }));
    ASSERT_EQ(counting.toasts, QStringList{"Card saved"});
    ASSERT_EQ(cardsAtToast.size(), 1) << "the file exists when the toast says so";
    ASSERT_TRUE(test::spinUntil([&] { return !fileManager.shownItems.isEmpty(); }));
    // The request must name the card's file itself, as a file URL, and not just its folder.
    EXPECT_EQ(fileManager.shownItems,
              QStringList{QUrl::fromLocalFile(folder + QLatin1Char('/') + cardsAtToast.first()).toString()});
}

TEST_F(SnapshotCardTest, AFailedWriteSaysWhyAndShowsNothing) {
    // A plain file where the cards' folder goes: nothing can be written.
    const QString folder = KelvasSnapshotCard::folder();
    ASSERT_TRUE(folder.startsWith(runtime.path()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // Opening for writing has created the file, and its mere existence is enough to block the
    // folder.
    blocker.close();

    LabSnapshotCard card(host, processes);
    card.exportSnapshot();
    ASSERT_TRUE(test::spinUntil([&] { return !host.toasts.isEmpty(); }));
    ASSERT_EQ(host.toasts.size(), 1);
    EXPECT_NE(host.toasts.first(), u"Card saved");
    // The wording of the reason is left open; the message must only name the path that could not
    // be written.
    EXPECT_TRUE(host.toasts.first().contains(folder)) << host.toasts.first().toStdString();
    // Lets queued work run first, so that a request to show the file would have had its chance to
    // go out before the list is found empty.
    test::drainMainThread();
    EXPECT_TRUE(fileManager.shownItems.isEmpty());
}

// hostnamed and the file manager on the bus and never answering: the click
// froze the UI a second, then the fallback waited for Qt's 25 s.
class SnapshotCardWithSilentServicesTest : public test::ViewTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        ViewTest::SetUp();
        // Both names must be owned on their bus. A call to an unowned name fails at once, while
        // one to a silent owner gets no reply and makes the caller wait for its timeout, which is
        // the case wanted here.
        ASSERT_TRUE(hostnamed.isRegistered());
        ASSERT_TRUE(fileManager.isRegistered());
        ASSERT_TRUE(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // Sends file URLs opened through QDesktopServices to the catcher's open slot, so the
        // fallback is recorded and no program is launched.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
    }
    void TearDown() override {
        // The handler is registered for the whole process, so it is taken back before the catcher
        // goes with the fixture.
        QDesktopServices::unsetUrlHandler("file");
        processes.stop();
        ViewTest::TearDown();
    }
    QTemporaryDir runtime;
    // Two separate buses: the host name service lives on the system bus, the file manager on the
    // session bus. Each is built before the service that takes its address.
    test::PrivateBus systemBus{test::PrivateBus::Kind::System, test::PrivateBus::Activation::None};
    test::PrivateBus sessionBus{test::PrivateBus::Kind::Session, test::PrivateBus::Activation::None};
    test::FakeServiceHost hostnamed{systemBus.address(), QStringLiteral("org.freedesktop.hostname1"),
                                    QStringLiteral("/org/freedesktop/hostname1"), new test::SilentService};
    test::FakeServiceHost fileManager{sessionBus.address(), QStringLiteral("org.freedesktop.FileManager1"),
                                      QStringLiteral("/org/freedesktop/FileManager1"), new test::SilentService};
    test::UrlCatcher catcher;
    test::FixtureTree machine{QStringLiteral("linux/intel-laptop")};
    ProcessMonitor processes{machine.root()};
    test::RecordingCardHost host;
};

TEST_F(SnapshotCardWithSilentServicesTest, TheClickReturnsAtOnceAndTheFallbacksComeWithinSeconds) {
    const QString folder = KelvasSnapshotCard::folder();
    LabSnapshotCard card(host, processes);
    // Set up before the click, so that the click and the waits after it are both watched.
    test::StallWatch stalls;
    QElapsedTimer clock;
    clock.start();
    card.findChild<MinimalButton*>()->click();
    // Only the click itself is timed here: less than 300 ms means it did not sit waiting for a
    // reply.
    EXPECT_LT(clock.elapsed(), 300);

    // The 30 s are only a limit for a hung run. The real bound is the 6 s checked below, on a
    // clock that has been running since before the click.
    ASSERT_TRUE(test::spinUntil([&] { return !host.toasts.isEmpty(); }, 30000));
    EXPECT_EQ(host.toasts, QStringList{"Card saved"});
    const QStringList cards = QDir(folder).entryList({QStringLiteral("*.kelvascard")}, QDir::Files);
    ASSERT_EQ(cards.size(), 1);
    QFile written(folder + QLatin1Char('/') + cards.first());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file is read back through the payload's own parser, which also shows that what was
    // written is a complete card.
    const auto payload = KelvasCardPayload::fromJson(written.readAll());
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->host, QSysInfo::machineHostName().trimmed()) << "the kernel's host name";
    // The file manager's fallback: the card's folder, after two silent services in turn.
    ASSERT_TRUE(test::spinUntil([&] { return !catcher.opened.isEmpty(); }, 30000));
    EXPECT_LT(clock.elapsed(), 6000);
    // The fallback opens the folder, whereas a file manager that answers is given the file.
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    // The whole export may take seconds, but no single stall may reach half a second, so the
    // waiting must not block the event loop.
    EXPECT_LT(stalls.longestMs(), 500);
}

class AlibiCardTest : public test::ViewTest {};

TEST_F(AlibiCardTest, CopiesAFreshReportWithTheWhisperSwitchAndHandsTheReportOn) {
    // Both positions of the switch are tried, each with a new card and host, so the one expected
    // toast belongs to that round alone.
    for (const bool whisperOn : {true, false}) {
        SettingsKeys::whisperMode.set(whisperOn);
        test::RecordingCardHost host;
        LabAlibiCard card(host);
        std::optional<DetectiveReport> handedOn;
        // Keeps the report that the card emits, so that it can be compared with the copied text.
        QObject::connect(&card, &LabAlibiCard::reportRefreshed, &card,
                         [&](const DetectiveReport& report) { handedOn = report; });
        const DetectiveReport before = ThermalDetective::investigate();
        card.findChild<MinimalButton*>()->click();

        // Checked without turning the event loop: the signal has to arrive within the click.
        ASSERT_TRUE(handedOn);
        EXPECT_NE(handedOn->id, before.id) << "a report of its own, made at the click";
        const QString text = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("# Vantle process alibi\n"))) << text.toStdString();
        // The headline comes from the report handed on, which ties the clipboard text to that same
        // report.
        EXPECT_TRUE(text.contains(QStringLiteral("## ") + handedOn->headline));
        EXPECT_TRUE(text.contains(whisperOn ? QStringLiteral("Whisper: on") : QStringLiteral("Whisper: off")));
        EXPECT_EQ(host.toasts, QStringList{"Copied"});
    }
}

class WidgetCardTest : public test::ViewTest {
protected:
    LabDesktopWidgetController widget;
    test::RecordingCardHost host;
};

TEST_F(WidgetCardTest, EachClickTogglesThePanelAndTheToastTellsItsState) {
    LabWidgetCard card(host, widget);
    auto* button = card.findChild<MinimalButton*>();
    // The caption names what the next click will do, so it reads "Show widget" while the panel is
    // hidden.
    EXPECT_EQ(button->text(), u"Show widget");
    button->click();
    EXPECT_TRUE(widget.isVisible());
    EXPECT_EQ(button->text(), u"Hide widget");
    button->click();
    EXPECT_FALSE(widget.isVisible());
    EXPECT_EQ(button->text(), u"Show widget");
    EXPECT_EQ(host.toasts, QStringList({"Widget shown", "Widget hidden"}));
}

TEST_F(WidgetCardTest, APanelClosedOnItsOwnIsShownAgainByTheNextClick) {
    LabWidgetCard card(host, widget);
    card.toggleDesktopWidget();
    ASSERT_TRUE(widget.panel());
    // Closes the panel without going through the card, whose caption could now be out of date.
    widget.panel()->close();
    card.show();
    EXPECT_EQ(card.findChild<MinimalButton*>()->text(), u"Show widget") << "read again as the card comes on screen";
    // The toggle must go by whether the panel is really visible. Had the card kept its own flag
    // from the first toggle, this call would hide and not show.
    card.toggleDesktopWidget();
    EXPECT_TRUE(widget.isVisible());
    EXPECT_EQ(host.toasts.last(), u"Widget shown");
    // The test ends with the panel on screen, so it is hidden before the fixture is torn down.
    widget.hide();
}

}  // namespace
}  // namespace vantle
