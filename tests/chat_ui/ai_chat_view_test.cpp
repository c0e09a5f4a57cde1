#include "chat_ui/ai_chat_view.h"

#include "chat_ui/chat_composer.h"
#include "chat_ui/chat_empty_state.h"
#include "chat_ui/chat_header.h"
#include "chat_ui/chat_history_notice.h"
#include "chat_ui/chat_label.h"
#include "chat_ui/chat_pill.h"
#include "chat_ui/chat_transcript.h"
#include "chat_ui/inline_key_setup.h"
#include "chat_ui/open_router_model_picker_presenter.h"
#include "chat_ui/vantle_cursor.h"
#include "chat/ai_chat_store.h"
#include "foundation/open_main_window_request.h"
#include "platform/notification_center.h"
#include "ui_kit/pressable_view.h"
#include "foundation/visible_text.h"
#include "support/event_loop.h"

#include "chat_view_test_support.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using AIChatViewTest = test::ChatViewTest;

// The hosted assistant's history, sealed but unreadable: a chat model made
// next sets it aside and has a notice.
bool damageHostedHistory() {
    QDir().mkpath(AIChatStore::historyFolder());
    QFile file(AIChatStore::historyPath(AIProvider::fernquill));
    return file.open(QIODevice::WriteOnly) && file.write("KVENC1" + QByteArray(60, '\x5a')) == 66;
}

TEST_F(AIChatViewTest, AProviderThatCannotBeUsedYetGivesWayToTheKeySetup) {
    AIChatView view(*model, *account, false, [] {});
    view.resize(800, 600);
    view.show();
    EXPECT_FALSE(view.isShowingSetup()) << "the hosted plates need nothing";
    model->selectProvider(AIProvider::openai);
    EXPECT_TRUE(view.isShowingSetup());
    model->selectProvider(AIProvider::lmStudio);
    EXPECT_TRUE(view.isShowingSetup());
    model->saveKey();  // enabled without a key
    ASSERT_TRUE(test::keyringSettled(*model));
    EXPECT_FALSE(view.isShowingSetup());
    model->selectProvider(AIProvider::openai);
    model->setApiKeyDraft("  sk-live-123 \n");
    model->saveKey();
    ASSERT_TRUE(test::keyringSettled(*model));
    EXPECT_FALSE(view.isShowingSetup());
    model->removeKey();
    ASSERT_TRUE(test::keyringSettled(*model));
    EXPECT_TRUE(view.isShowingSetup());
}

// The popover's setup asks for the window's API page; the window's switches
// its own tab and asks the shell for nothing.
TEST_F(AIChatViewTest, TheKeySetupLeadsToTheAPIPageWhereverTheViewIs) {
    QObject listener;
    QList<QVariantMap> requests;
    platform::NotificationCenter::shared().addObserver(
        kOpenMainWindow, &listener, [&](const platform::Notification& note) { requests.append(note.userInfo); });
    model->selectProvider(AIProvider::anthropic);

    AIChatView popover(*model, *account, true);
    popover.resize(360, 560);
    popover.show();
    ASSERT_TRUE(popover.isShowingSetup());
    EXPECT_EQ(popover.setupPage()->openAPISetupButton(), nullptr);
    ASSERT_NE(popover.setupPage()->mainWindowLink(), nullptr);
    QTest::mouseClick(popover.setupPage()->mainWindowLink(), Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0], (QVariantMap{{"tab", "Chat"}, {"chatSection", "api"}}));
    EXPECT_TRUE(popover.isShowingSetup()) << "the popover stays as it was";

    int opened = 0;
    AIChatView window(*model, *account, false, [&opened] { ++opened; });
    window.resize(800, 600);
    window.show();
    EXPECT_EQ(window.setupPage()->keyField(), nullptr);
    ASSERT_NE(window.setupPage()->openAPISetupButton(), nullptr);
    QTest::mouseClick(window.setupPage()->openAPISetupButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(requests.size(), 1);

    // A key saved in the popover's setup gives both views their chat.
    QTest::keyClicks(popover.setupPage()->keyField(), "sk-ant-1");
    QTest::mouseClick(popover.setupPage()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::keyringSettled(*model));
    EXPECT_FALSE(popover.isShowingSetup());
    EXPECT_FALSE(window.isShowingSetup());
}

TEST_F(AIChatViewTest, TheStartersStandInForAnEmptyConversation) {
    AIChatView view(*model, *account, true);
    view.resize(420, 640);
    view.show();
    EXPECT_TRUE(view.isEmptyStateShown());
    const QList<ChatStarterCard*> cards = view.emptyState()->cards();
    ASSERT_EQ(cards.size(), 6);
    QStringList prompts;
    for (ChatStarterCard* card : cards) prompts.append(card->prompt());
    EXPECT_EQ(prompts, AIChatView::defaultStarters());
    // Two columns, row by row; a long prompt wraps and its row grows.
    EXPECT_EQ(cards[0]->y(), cards[1]->y());
    EXPECT_LT(cards[0]->x(), cards[1]->x());
    EXPECT_GT(cards[2]->y(), cards[0]->y());
    EXPECT_GT(cards[4]->y(), cards[2]->y());
    EXPECT_LE(cards[1]->geometry().right() - cards[0]->x(), ChatEmptyState::kGridMaximumWidth);

    model->setMessages({test::ChatViewTest::user("q")});
    EXPECT_FALSE(view.isEmptyStateShown());
    model->setMessages({});
    model->setIsLoading(true);
    EXPECT_FALSE(view.isEmptyStateShown()) << "hidden while a reply loads";
    model->setIsLoading(false);
    EXPECT_TRUE(view.isEmptyStateShown());
}

TEST_F(AIChatViewTest, AStarterReplacesTypedTextAndSendsIt) {
    AIChatView view(*model, *account, false, [] {});
    view.resize(800, 640);
    view.show();
    model->setInputText("something typed");
    QTest::mouseClick(view.emptyState()->cards()[2], Qt::LeftButton);
    ASSERT_GE(model->messages().size(), 1);
    EXPECT_EQ(model->messages()[0].text, "Explain thermal throttling");
    EXPECT_EQ(model->inputText(), "");
    EXPECT_FALSE(view.isEmptyStateShown());
    // The offline knowledge base answers when the hosted assistant is out of reach.
    EXPECT_TRUE(test::spinUntil([&] { return !model->isLoading(); }, 60'000));
    ASSERT_EQ(model->messages().size(), 2);
    EXPECT_FALSE(model->messages()[1].text.isEmpty());
}

TEST_F(AIChatViewTest, NewAgentEmptiesTheConversationAndFocusesTheComposer) {
    model->setMessages({test::ChatViewTest::user("q"), test::ChatViewTest::reply("")});
    model->setInputText("draft");
    model->setIsLoading(true);
    AIChatView view(*model, *account, false, [] {});
    view.resize(800, 600);
    view.show();
    view.setFocus();
    QTest::mouseClick(view.header()->newConversationButton(), Qt::LeftButton);
    EXPECT_TRUE(model->messages().isEmpty());
    EXPECT_EQ(model->inputText(), "");
    EXPECT_EQ(view.window()->focusWidget(), view.composer()->field());
    EXPECT_FALSE(view.isEmptyStateShown()) << "a reply is still loading";
}

TEST_F(AIChatViewTest, ShowingTheViewFocusesTheComposerAndPollsTheProviders) {
    AIChatView view(*model, *account, true);
    EXPECT_FALSE(model->isChatTabShown());
    view.resize(420, 600);
    view.show();
    EXPECT_TRUE(model->isChatTabShown());
    EXPECT_TRUE(model->openRouterModelsLoading());
    EXPECT_EQ(view.window()->focusWidget(), view.composer()->field());
    view.hide();
    EXPECT_FALSE(model->isChatTabShown());
}

TEST_F(AIChatViewTest, TheOpenRouterButtonOpensTheModelSheetOverTheChat) {
    AIChatView view(*model, *account, false, [] {});
    view.resize(800, 600);
    view.show();
    model->selectProvider(AIProvider::openRouter);
    model->setApiKeyDraft("sk-or-test");
    model->saveKey();
    ASSERT_TRUE(test::keyringSettled(*model));
    ASSERT_FALSE(view.isShowingSetup());
    EXPECT_EQ(view.modelPicker()->sheet(), nullptr);
    QTest::mouseClick(view.composer()->openRouterButton(), Qt::LeftButton);
    EXPECT_TRUE(model->showOpenRouterModelPicker());
    EXPECT_NE(view.modelPicker()->sheet(), nullptr);
    model->setShowOpenRouterModelPicker(false);
    EXPECT_EQ(view.modelPicker()->sheet(), nullptr);
}

// A history that cannot be read said nothing: its notice stands under the
// header, in the warning colour, as written, for as long as it holds.
TEST_F(AIChatViewTest, AHistoryNoticeStandsUnderTheHeaderWhileItHolds) {
    ASSERT_TRUE(damageHostedHistory());
    AIChatModel troubled(test::offlineChat());
    ASSERT_FALSE(troubled.historyNotice().isEmpty());
    AIChatView view(troubled, *account, false, [] {});
    view.resize(520, 600);
    view.show();
    ChatHistoryNotice* notice = view.historyNotice();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), VisibleText::of(troubled.historyNotice(), VisibleText::LineBreaks::kept));
    EXPECT_GE(notice->y(), view.header()->geometry().bottom());
    const QRect transcript(view.transcript()->mapTo(&view, QPoint()), view.transcript()->size());
    EXPECT_GE(transcript.top(), notice->geometry().bottom());
    const QImage shot = test::render(view, VantleCursor::background());
    int warning = 0;
    for (int y = notice->y(); y < notice->geometry().bottom(); ++y) {
        for (int x = 0; x < view.width(); ++x) warning += test::near(shot.pixelColor(x, y), ThemePalette::orange(), 30);
    }
    EXPECT_GT(warning, 50) << "no text in the warning colour";

    // A history set aside stays told of until the user closes the notice.
    troubled.selectProvider(AIProvider::ollama);
    ASSERT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->closeButton()->toolTip(), ChatHistoryNotice::kCloseTooltip);
    QTest::mouseClick(notice->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(troubled.historyNotice().isEmpty());
    EXPECT_TRUE(notice->isHidden());
}

// A notice over a small window left the starter cards cut at the composer:
// the blank around them gives way, then the mark and the title, and every
// card stands whole between the notice and the composer.
TEST_F(AIChatViewTest, StarterCardsStandWholeUnderAHistoryNotice) {
    ASSERT_TRUE(damageHostedHistory());
    AIChatModel troubled(test::offlineChat());
    ASSERT_FALSE(troubled.historyNotice().isEmpty());
    const struct {
        bool compact;
        QSize size;
        bool titles;
    } cases[] = {
        {true, {360, 520}, true},   {true, {360, 440}, false},  {false, {520, 700}, true}, {false, {520, 500}, true},
        {false, {260, 480}, false}, {false, {300, 400}, false}, {false, {520, 900}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.compact ? "compact " : "full ") << c.size.width() << "x"
                                        << c.size.height());
        AIChatView view(troubled, *account, c.compact, [] {});
        view.resize(c.size);
        view.show();
        ASSERT_TRUE(test::drainMainThread());
        ASSERT_TRUE(view.historyNotice()->isVisible());
        const QRect room(0, view.historyNotice()->geometry().bottom() + 1, view.width(),
                         view.composer()->y() - view.historyNotice()->geometry().bottom() - 1);
        QRect cards;
        for (const ChatStarterCard* card : view.emptyState()->cards()) {
            ASSERT_TRUE(card->isVisible());
            const QRect shown(card->mapTo(&view, QPoint()), card->size());
            EXPECT_TRUE(room.contains(shown)) << card->prompt().toStdString();
            EXPECT_GE(card->height(), card->heightForWidth(card->width())) << card->prompt().toStdString();
            cards |= shown;
        }
        const QWidget* titles = view.emptyState()->titleBlock();
        EXPECT_EQ(titles->isVisible(), c.titles);
        if (titles->isVisible()) {
            EXPECT_TRUE(room.contains(QRect(titles->mapTo(&view, QPoint()), titles->size())));
        }
        // With room, the blank above and below keeps its full size: the
        // spacers, the stack's spacing of 22 beside each, the bottom padding.
        const ChatEmptyState::Spacing spacing = ChatEmptyState::spacingFor(c.compact);
        if (c.size.height() >= 900) {
            EXPECT_GE(room.bottom() - cards.bottom(), spacing.bottom + 22);
            EXPECT_GE(titles->mapTo(&view, QPoint()).y() - room.top(), spacing.topMinimum + 22);
        }
    }
}

}  // namespace
}  // namespace vantle
