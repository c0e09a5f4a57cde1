/*
 * Checks the strip above the chat: its status and account pills, the provider and model names, and
 * its buttons. Table tests cover the static functions that choose the pills' text and colour. The
 * widget tests then build a header on the fixture's model and account, change these underneath it,
 * and expect the labels to follow and each click to reach the callback given for it. The last test
 * places the header in the whole chat view, where the same account pill acts differently in the
 * popover and in the window.
 */
#include "chat_ui/chat_header.h"

#include "chat_ui/ai_chat_view.h"
#include "chat_ui/chat_font.h"
#include "chat_ui/chat_label.h"
#include "chat_ui/chat_pill.h"
#include "chat_ui/vantle_cursor.h"
#include "foundation/open_main_window_request.h"
#include "platform/notification_center.h"
#include "support/event_loop.h"

#include "chat_view_test_support.h"

#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using State = AIConnectionState;
using Header = ChatHeader;

TEST(ChatHeaderText, StatusPillSaysOnlineForAConnectedProviderAndTheStateOtherwise) {
    // Of these four states only the connected one gets the online colour; the other three share
    // the muted one.
    const struct {
        State state;
        const char* text;
        QColor color;
    } cases[] = {
        {State::connected, "Online", VantleCursor::online()},
        {State::needsApiKey, "Needs API Key", VantleCursor::textMuted()},
        {State::offlineError, "Offline / Error", VantleCursor::textMuted()},
        {State::notConfigured, "Not Configured", VantleCursor::textMuted()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Header::statusText(c.state), c.text);
        EXPECT_EQ(Header::statusColor(c.state), c.color) << c.text;
    }
}

TEST(ChatHeaderText, OnlyTheHostedPlatesHaveAnAccountPill) {
    // Shared by both signed-out rows. The second of them has an address yet expects the same pill,
    // so the signed-in flag decides and not the address.
    const auto signedOut = Header::AccountPill{"Sign in", VantleCursor::textMuted(), "Sign in to fernquillAI"};
    const struct {
        AIProvider provider;
        bool signedIn;
        QString email;
        std::optional<Header::AccountPill> pill;
    } cases[] = {
        {AIProvider::fernquill, false, "", signedOut},
        {AIProvider::fernquillCode, false, "ann@example.org", signedOut},
        {AIProvider::fernquillSuper, true, "ann@example.org",
         Header::AccountPill{"ann@example.org", VantleCursor::online(), "fernquillAI account"}},
        {AIProvider::fernquill, true, "",
         Header::AccountPill{"Account", VantleCursor::online(), "fernquillAI account"}},
        {AIProvider::openai, true, "ann@example.org", std::nullopt},
        {AIProvider::ollama, false, "", std::nullopt},
    };
    // A signed-in account with an empty address falls back to "Account". For openai and ollama the
    // result is no pill at all, even when signed in.
    for (const auto& c : cases) {
        EXPECT_EQ(Header::accountPillFor(c.provider, c.signedIn, c.email), c.pill)
            << rawValue(c.provider).toStdString();
    }
}

using ChatHeaderTest = test::ChatViewTest;

TEST_F(ChatHeaderTest, FollowsTheProviderItsModelAndTheAccount) {
    // The local counter named account hides the fixture's member of that name, hence this->account
    // below.
    int keys = 0, account = 0, fresh = 0;
    // The callbacks come in a fixed order: the key button's, the account pill's, then the new
    // conversation button's.
    Header header(
        *model, *this->account, false, [&] { ++keys; }, [&] { ++account; }, [&] { ++fresh; });
    header.resize(700, header.sizeHint().height());
    header.show();
    EXPECT_EQ(header.providerLabel()->text(), "fq.AI");
    EXPECT_EQ(header.modelLabel()->text(), "Ultra · 48K context");
    ASSERT_FALSE(header.accountPill()->isHidden());
    EXPECT_EQ(header.accountPill()->label(), "Sign in");

    // Signing in after the header is built shows that it follows the account and does not just
    // read it once.
    signIn("ann@example.org");
    EXPECT_EQ(header.accountPill()->label(), "ann@example.org");
    EXPECT_EQ(header.accountPill()->textColor(), VantleCursor::online());
    QTest::mouseClick(header.accountPill(), Qt::LeftButton);
    QTest::mouseClick(header.keyButton(), Qt::LeftButton);
    QTest::mouseClick(header.newConversationButton(), Qt::LeftButton);
    // One click was made on each control, so three counts of exactly 1 show that none of them runs
    // another's callback.
    EXPECT_EQ(account, 1);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(fresh, 1);

    model->selectProvider(AIProvider::groq);
    // The model's name changes after its provider was selected, so the label has to follow both.
    model->setGroqModel("compound-mini");
    EXPECT_EQ(header.providerLabel()->text(), "Groq");
    EXPECT_EQ(header.modelLabel()->text(), "compound-mini");
    EXPECT_TRUE(header.accountPill()->isHidden());
    EXPECT_EQ(header.statusPill()->label(), "Needs API Key");
}

// The middle dot between the provider and the model has no font of its own:
// it takes that of the header, whatever that becomes.
TEST_F(ChatHeaderTest, TheDotTakesTheHeadersFont) {
    Header header(
        *model, *account, false, {}, [] {}, [] {});
    ChatLabel* dot = nullptr;
    for (ChatLabel* label : header.findChildren<ChatLabel*>()) {
        // The dot is found by its text among the header's child labels.
        if (label->text() == QStringLiteral("\u00B7")) dot = label;
    }
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->textFont(), header.font());
    QFont larger = header.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    // Set after construction, so a font copied once when the dot was made would fail the next
    // check.
    header.setFont(larger);
    EXPECT_EQ(dot->textFont(), larger);
    // The height is the font's own, rounded up to a whole pixel so that nothing is cut off.
    EXPECT_EQ(dot->sizeHint().height(), int(std::ceil(QFontMetricsF(larger).height())));
    EXPECT_EQ(header.providerLabel()->textFont(), ChatFont::of(11, QFont::Medium)) << "the others keep theirs";
}

TEST_F(ChatHeaderTest, TheKeyButtonIsOnlyInTheWindowAndOnlyWithSomewhereToGo) {
    const auto none = [] {};
    // Each header is a temporary that lives only for its own statement, so the button is just
    // compared with null there. The three lines change one condition at a time: window with a
    // callback, popover, and window with an empty callback.
    EXPECT_NE(Header(*model, *account, false, none, none, none).keyButton(), nullptr);
    EXPECT_EQ(Header(*model, *account, true, none, none, none).keyButton(), nullptr);
    EXPECT_EQ(Header(*model, *account, false, {}, none, none).keyButton(), nullptr);
}

// Outside texts (the account's e-mail, a model's name) are shown as written:
// markup in them is neither obeyed nor dropped.
TEST_F(ChatHeaderTest, OutsideTextsAreShownAsWritten) {
    // Read as rich text, the tags would vanish and &amp; would turn into a plain &, so any
    // interpretation changes what is shown.
    const QString email = "<b>ann</b>&amp;<img src=x>@example.org";
    signIn(email);
    const QString modelId = "<i>vendor</i>/model";
    model->setOpenRouterModel(modelId);
    Header header(
        *model, *account, false, {}, [] {}, [] {});
    // Wide enough to give the long address room at its full length.
    header.resize(1200, header.sizeHint().height());
    header.show();
    EXPECT_EQ(header.accountPill()->label(), email);
    const QFontMetricsF metrics(ChatFont::of(10, QFont::DemiBold));
    // The pill must be at least as wide as the raw string, tags included; a width measured from
    // interpreted markup would come out smaller.
    EXPECT_GE(header.accountPill()->width(), metrics.horizontalAdvance(email));
    model->selectProvider(AIProvider::openRouter);
    QCoreApplication::processEvents();  // the row makes room for the new name
    EXPECT_EQ(header.modelLabel()->shownText(), modelId);
}

TEST_F(ChatHeaderTest, InThePopoverTheAccountPillAsksForTheMainWindowsAPIPage) {
    QList<QVariantMap> requests;
    // Declared after requests, so it is destroyed first, while the list that the observer appends
    // to still exists.
    QObject listener;
    platform::NotificationCenter::shared().addObserver(
        kOpenMainWindow, &listener, [&](const platform::Notification& note) { requests.append(note.userInfo); });
    // The popover gets no callback for opening the key page, so a click on its pill has to go out
    // as a notification.
    AIChatView popover(*model, *account, true);
    popover.resize(420, 560);
    popover.show();
    QTest::mouseClick(popover.header()->accountPill(), Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0], (QVariantMap{{"tab", "Chat"}, {"chatSection", "api"}}));
    EXPECT_EQ(popover.header()->keyButton(), nullptr);

    int opened = 0;
    // The window gets a single callback, which serves both the account pill and the key button:
    // one click on each makes 2.
    AIChatView window(*model, *account, false, [&] { ++opened; });
    window.resize(800, 600);
    window.show();
    QTest::mouseClick(window.header()->accountPill(), Qt::LeftButton);
    QTest::mouseClick(window.header()->keyButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 2);
    // The one request left is the popover's; the window's two clicks must add none.
    EXPECT_EQ(requests.size(), 1) << "the window switches its own tab";
}

}  // namespace
}  // namespace vantle
