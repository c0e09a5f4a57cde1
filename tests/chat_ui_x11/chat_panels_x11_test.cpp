// The Chat tab as the shell shows it on a real X server: compact in the
// popover, with its two pages in the main window, in the light and the dark
// appearance, over a conversation. The chat keeps its own dark colours in
// both; the shell around it follows the appearance.
#include "chat/ai_chat_model.h"
#include "chat/ai_chat_store.h"
#include "chat_ui/ai_chat_view.h"
#include "chat_ui/chat_api_section.h"
#include "chat_ui/chat_header.h"
#include "chat_ui/chat_history_notice.h"
#include "chat_ui/chat_tab_view.h"
#include "chat_ui/chat_transcript.h"
#include "chat_ui/fq_ai_sign_in_card.h"
#include "chat_ui/vantle_cursor.h"
#include "foundation/open_main_window_request.h"
#include "platform/notification_center.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "shell/content_view.h"
#include "shell/main_window_controller.h"
#include "shell/popover_controller.h"
#include "shell/popover_panel.h"
#include "shell/status_item_controller.h"

#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/offline_chat.h"
#include "support/own_process.h"
#include "support/private_bus.h"
#include "support/test_keyring.h"
#include "support/x11_screen.h"

#include "chat_screen_checks.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QWindow>

#include <gtest/gtest.h>

#include <sched.h>

namespace vantle {
namespace {

using test::spinUntil;

// expectReplyShown() counts the bright pixels of this text and wants more than 120, so a much
// shorter reply could fail there although it is drawn.
const QString kReply = QStringLiteral("The fan spins because two cores are busy: close the tabs you are not using.");

// Turns a rectangle in the widget's coordinates into screen coordinates, which the tests use to
// look into a picture of the whole screen. The size is carried over unscaled, so one widget unit
// has to equal one pixel of the picture.
QRect onScreen(const QWidget* widget, const QRect& rect) {
    return QRect(widget->mapToGlobal(rect.topLeft()), rect.size());
}

// The window's Chat tab once it is on screen, or null.
ChatTabView* shownChatTab(QWidget* window) {
    // The tab is looked up again on each turn, because it may not exist yet when the window is
    // first shown. isVisible() is only Qt's own state; isExposed() tells that the window is really
    // on the screen.
    ChatTabView* tab = nullptr;
    const bool shown = spinUntil([&] {
        tab = window->findChild<ChatTabView*>();
        return tab && tab->isVisible() && window->windowHandle()->isExposed();
    });
    // On a timeout the pointer may already be set to a tab that is not on screen, so the result
    // depends on shown and not on the pointer alone.
    return shown ? tab : nullptr;
}

// Shows the real shell with its shared objects, cut off from the machine's services. The order in
// SetUp() matters: the network namespace and the keyring must be in place before
// AIChatModel::shared() is asked for, or its polling and key reading could reach the outside.
class ChatPanelsOnX11 : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        // A skip returns from SetUp() at once, but googletest still runs TearDown(), which is why
        // that one asks IsSkipped().
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
        SettingsKeys::firstLaunchTipsSeen.set(true);
        // A shown panel wakes the shared monitors: no daemon of this machine may answer them.
        ASSERT_TRUE(test::processSystemBus().isRunning());
        // The shared chat model polls every provider: only this machine's
        // loopback, where nothing answers, may hear it.
        if (unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "cannot make a network namespace";
        // The loopback device of a new network namespace starts out down, so it has to be brought
        // up. The child process inherits the namespace of the thread that starts it, so ip works
        // on the new one.
        QProcess lo;
        lo.start("ip", {"link", "set", "lo", "up"});
        ASSERT_TRUE(lo.waitForFinished(10000) && lo.exitCode() == 0);
        ASSERT_TRUE(keyring.start());
        AIChatModel& chat = AIChatModel::shared();
        // The model's first reading of the keys must be over before the conversation is set and
        // the window is drawn.
        ASSERT_TRUE(test::keyringSettled(chat));
        // Row 0 is the question and row 1 the reply; expectReplyShown() relies on this order and
        // on there being exactly two rows.
        chat.setMessages({ChatMessage{.role = "user", .text = "Why is my laptop warm?"},
                          ChatMessage{.role = "model", .text = kReply}});
    }
    void TearDown() override {
        if (!IsSkipped()) MainWindowController::shared().close();
        DefaultsSandbox::TearDown();
    }

    // The screen once `window` has drawn what is queued and holds still.
    static QImage settledScreen(QWidget* window) {
        // Pending events are handled first, so that a change of appearance or layout has arrived.
        // Then the window is painted at once, and the screen is grabbed until it holds still. If
        // it never does, the callers get a null image.
        EXPECT_TRUE(test::drainMainThread());
        window->repaint();
        return test::stillPicture([] { return test::grabScreen(); }).value_or(QImage());
    }

    // The main window on its Chat tab in `mode`, once it is on screen, or null.
    static ChatTabView* showChatTab(AppAppearanceMode mode) {
        // The appearance is set before the window is shown. The tests close the window after each
        // pass, so each appearance gets a window shown anew.
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        MainWindowController::shared().show({{"tab", "Chat"}});
        return shownChatTab(MainWindowController::shared().window());
    }

    // The reply's text stands in its row, on the chat's own dark background.
    static void expectReplyShown(const QImage& shot, const ChatTranscript* transcript) {
        // In a helper a fatal assertion leaves only the helper; the calling test goes on and is
        // still marked as failed.
        ASSERT_EQ(transcript->rowCount(), 2);
        // textRect() is in viewport coordinates, so the mapping starts from the viewport and not
        // from the transcript.
        const QRect reply = onScreen(transcript->viewport(), transcript->textRect(1));
        EXPECT_GT(test::brightTextPixels(shot, reply), 120) << "no reply text where the reply stands";
        const QRect bubble = onScreen(transcript->viewport(), transcript->textRect(0));
        EXPECT_GT(test::brightTextPixels(shot, bubble), 40) << "no question in its bubble";
        // The palette's background is 0.086 per channel, about 22 of 255, so it passes the limit
        // of 40 with some room, while a surface that followed the light appearance would be far
        // above it.
        const QColor backdrop = test::backdropOf(shot,
                                                 onScreen(transcript->viewport(), transcript->viewport()->rect()));
        EXPECT_LT(qGray(backdrop.rgb()), 40) << "the chat is not on its dark background";
    }

    // Members exist before SetUp() and until after TearDown(), so the private session bus is there
    // throughout. The keyring is declared after the bus and so goes first.
    test::PrivateBus bus{test::PrivateBus::Kind::Session};
    test::TestKeyring keyring;
};

TEST_F(ChatPanelsOnX11, ThePopoverShowsTheCompactChatInBothAppearances) {
    StatusItemController controller;
    PopoverController& popover = controller.popover();
    DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::light);
    // The rectangle stands in for the status item at the top of the screen, 40 by 20, and the
    // point is its centre: 900 + 20 and 0 + 10.
    popover.showPopover(QRect(900, 0, 40, 20), QPoint(920, 10));
    ASSERT_TRUE(spinUntil([&] { return popover.isVisible() && popover.menuPanel()->content(); }));
    auto* content = qobject_cast<ContentView*>(popover.popoverHosting());
    ASSERT_NE(content, nullptr);
    content->setTab(AppTab::chat);
    AIChatView* view = nullptr;
    // The popover shows the chat view directly, without a ChatTabView around it, so shownChatTab()
    // cannot be used here. The wait has the same two parts: visible to Qt and exposed on the
    // screen.
    ASSERT_TRUE(spinUntil([&] {
        view = content->findChild<AIChatView*>();
        return view && view->isVisible() && popover.menuPanel()->windowHandle()->isExposed();
    }));
    EXPECT_TRUE(view->isCompact());
    EXPECT_EQ(content->findChild<ChatTabView*>(), nullptr) << "the popover has no API page";
    // The popover stays open across both passes, so the second one also shows that an open panel
    // follows a change of appearance.
    for (const AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        const QImage shot = settledScreen(popover.menuPanel());
        const QString name = QString("chat-popover-%1.png").arg(mode == AppAppearanceMode::light ? "light" : "dark");
        // The picture is saved before the pixel checks, so a failed check leaves something to look
        // at.
        EXPECT_FALSE(test::saveScreenshot(name).isEmpty());
        expectReplyShown(shot, view->transcript());
        // The panel's frame around the chat follows the appearance.
        const QRect frame = popover.menuPanel()->frameGeometry();
        // A strip inside the panel's lower edge, 8 pixels in from either side. With frame.bottom()
        // at 599 it covers rows 569 to 592 and leaves the 7 rows of the border out.
        const QColor chrome = test::backdropOf(shot,
                                               QRect(frame.left() + 8, frame.bottom() - 30, frame.width() - 16, 24));
        if (mode == AppAppearanceMode::light) {
            EXPECT_GT(qGray(chrome.rgb()), 150) << "the light panel's footer is not light";
        } else {
            EXPECT_LT(qGray(chrome.rgb()), 80) << "the dark panel's footer is not dark";
        }
    }
    popover.hidePopover();
}

TEST_F(ChatPanelsOnX11, TheWindowShowsBothPagesInBothAppearances) {
    MainWindowController& windows = MainWindowController::shared();
    for (const AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        const QString look = mode == AppAppearanceMode::light ? "light" : "dark";
        windows.show({{"tab", "Chat"}});
        QWidget* window = windows.window();
        ChatTabView* tab = shownChatTab(window);
        ASSERT_NE(tab, nullptr);
        // The window must open on the chat page. In the second pass this also shows that the API
        // page opened in the first one does not come back.
        ASSERT_EQ(tab->section(), ChatSection::chat);
        QImage shot = settledScreen(window);
        EXPECT_FALSE(test::saveScreenshot("chat-window-chat-" + look + ".png").isEmpty());
        expectReplyShown(shot, tab->chatView()->transcript());
        // The sidebar, left of the chat, follows the appearance.
        const QRect sidebar(window->mapToGlobal(QPoint(4, 200)), QSize(tab->mapTo(window, QPoint()).x() - 8, 200));
        // The strip starts 4 pixels from the window's edge and stops 4 before the chat tab: with
        // the tab at x = 200 it is 192 wide, from 4 to 195. Without a sidebar the width would drop
        // to nothing, and the test stops here instead of sampling the wrong area.
        ASSERT_GT(sidebar.width(), 10);
        const int sidebarGrey = qGray(test::backdropOf(shot, sidebar).rgb());
        if (mode == AppAppearanceMode::light) {
            EXPECT_GT(sidebarGrey, 150) << "the light window's sidebar is not light";
        } else {
            EXPECT_LT(sidebarGrey, 80) << "the dark window's sidebar is not dark";
        }

        // The notification asks for the API page in the window that is already open. It is handled
        // within post(), so the section can be checked on the next line without spinning.
        platform::NotificationCenter::shared().post(kOpenMainWindow, nullptr, {{"chatSection", "api"}});
        ASSERT_EQ(tab->section(), ChatSection::api);
        // A new picture is needed, since the earlier one shows the chat page.
        shot = settledScreen(window);
        EXPECT_FALSE(test::saveScreenshot("chat-window-api-" + look + ".png").isEmpty());
        const QColor page = test::backdropOf(shot, onScreen(tab, tab->rect()));
        EXPECT_LT(qGray(page.rgb()), 60) << "the API page is not on the chat's dark background";
        // The hosted assistant is selected: its sign-in card stands drawn on the page.
        const FQAISignInCard* card = tab->apiPage()->signInCard();
        // The pointer is checked before it is used, and fatally, because the next line reads the
        // card's place on the screen.
        ASSERT_TRUE(card && card->isVisible());
        EXPECT_GT(test::pixelsDrawnOn(shot, onScreen(card, card->rect())), 500) << "the sign-in card is not drawn";
        windows.close();
    }
}

// A reply of 52,428 one-letter lines stands cut at its 2,000th line, the
// note under it, and the window opens at its end: the last lines and the
// note in view, in both appearances.
TEST_F(ChatPanelsOnX11, AReplyOfShortLinesStandsCutWithItsNoteInBothAppearances) {
    // Each line is a letter and a line break, so the reply has 104,856 characters, and it is the
    // number of lines that makes it long.
    const QString lines = QString("a\n").repeated(52'428);
    AIChatModel::shared().setMessages(
        {ChatMessage{.role = "user", .text = "Lines, please."}, ChatMessage{.role = "model", .text = lines}});
    MainWindowController& windows = MainWindowController::shared();
    for (const AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        ChatTabView* tab = showChatTab(mode);
        ASSERT_NE(tab, nullptr);
        QWidget* window = windows.window();
        const ChatTranscript* transcript = tab->chatView()->transcript();
        ASSERT_EQ(transcript->rowCount(), 2);
        // Counts line breaks and not lines: 2,000 lines have 1,999 breaks between them, with none
        // after the last.
        EXPECT_EQ(transcript->rowText(1).count('\n'), ChatTranscript::kShownLines - 1);
        // The note is built from the full length of the reply, 104,856 characters, and not from
        // the part that is shown.
        EXPECT_EQ(transcript->rowNote(1), ChatTranscript::cutNote(lines.size(), true));
        EXPECT_TRUE(transcript->isAtBottom());
        const QImage shot = settledScreen(window);
        EXPECT_FALSE(test::saveScreenshot(
                         QString("chat-short-lines-%1.png").arg(mode == AppAppearanceMode::light ? "light" : "dark"))
                         .isEmpty());
        const QRect viewport = onScreen(transcript->viewport(), transcript->viewport()->rect());
        const QRect note = onScreen(transcript->viewport(), transcript->noteRect(1));
        // Fatal, because a note outside the viewport would make the next check count pixels that
        // belong to something else.
        ASSERT_TRUE(viewport.contains(note)) << "the note is not in view at the end";
        EXPECT_GT(test::pixelsDrawnOn(shot, note), 150) << "the note is not drawn";
        // The cut reply is still far taller than the viewport and its rectangle reaches beyond it,
        // so only the visible part is read from the picture.
        const QRect text = onScreen(transcript->viewport(), transcript->textRect(1)).intersected(viewport);
        EXPECT_GE(test::brightTextLines(shot, text), 10) << "no lines above the note";
        EXPECT_LT(qGray(test::backdropOf(shot, viewport).rgb()), 40) << "the chat is not on its dark background";
        windows.close();
    }
}

// A history that cannot be read: its notice stands under the header, in the
// warning colour, the chat's own colours around it in both appearances.
TEST_F(ChatPanelsOnX11, AHistoryNoticeStandsUnderTheHeaderInBothAppearances) {
    AIChatModel& chat = AIChatModel::shared();
    // Moves away from the hosted assistant, so that its history file can be replaced and the
    // switch back below makes the model read it.
    chat.selectProvider(AIProvider::ollama);
    QFile file(AIChatStore::historyPath(AIProvider::fernquill));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("KVENC1" + QByteArray(60, '\x5a'));
    // Closing flushes the bytes to disk; the model reads the file as soon as the provider is
    // selected again.
    file.close();
    chat.selectProvider(AIProvider::fernquill);
    ASSERT_FALSE(chat.historyNotice().isEmpty());
    MainWindowController& windows = MainWindowController::shared();
    // Accepts orange tones: (255, 150, 50) passes, while white text fails on green and blue.
    // Pixels at the edges of letters, blended with the dark background, may fall out, so the count
    // is a lower bound.
    const auto isWarning = [](const QColor& c) {
        return c.red() > 190 && c.green() > 90 && c.green() < 170 && c.blue() < 90;
    };
    for (const AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        ChatTabView* tab = showChatTab(mode);
        ASSERT_NE(tab, nullptr);
        QWidget* window = windows.window();
        const ChatHistoryNotice* notice = tab->chatView()->historyNotice();
        ASSERT_TRUE(notice->isVisible());
        const QImage shot = settledScreen(window);
        EXPECT_FALSE(test::saveScreenshot(
                         QString("chat-history-notice-%1.png").arg(mode == AppAppearanceMode::light ? "light" : "dark"))
                         .isEmpty());
        const QRect area = onScreen(notice, notice->rect());
        int warning = 0;
        // right() and bottom() of a QRect are the last column and row inside it, hence the "<=". A
        // matching pixel adds 1 and any other adds 0.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) warning += isWarning(shot.pixelColor(x, y));
        }
        EXPECT_GT(warning, 100) << "the notice's text is not drawn";
        const ChatHeader* header = tab->chatView()->header();
        // Both values are screen coordinates: the notice may start no higher than the header's
        // last row.
        EXPECT_GE(area.top(), onScreen(header, header->rect()).bottom());
        // The warning text covers only part of the notice, so the colour behind it can still be
        // checked for darkness.
        EXPECT_LT(qGray(test::backdropOf(shot, area).rgb()), 60) << "the notice is not on the chat's dark colours";
        windows.close();
    }
}

}  // namespace
}  // namespace vantle
