/*
 * Checks how the chat tab picks between its chat page and its API page. Table tests first pin down
 * the raw strings, titles and symbols of ChatSection and the lookup that reads a section from a
 * request's map. The fixture tests then build a ChatTabView on the shared model and account and
 * drive it through posted notifications, button clicks and setSection. The page belongs to the
 * widget, while the draft, the messages and the shown flag are read back from the model, which
 * outlives the tabs.
 */
#include "chat_ui/chat_tab_view.h"

#include "chat_ui/ai_chat_view.h"
#include "chat_ui/chat_api_section.h"
#include "chat_ui/chat_header.h"
#include "chat_ui/chat_label.h"
#include "chat_ui/chat_section.h"
#include "foundation/open_main_window_request.h"
#include "platform/notification_center.h"
#include "settings/display_preferences_store.h"
#include "ui_kit/pressable_view.h"

#include "chat_view_test_support.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(ChatSectionCases, OnlyTheExactRawValuesNameAPage) {
    EXPECT_EQ(allChatSections(), (QList<ChatSection>{ChatSection::chat, ChatSection::api}));
    const struct {
        QString raw;
        std::optional<ChatSection> section;
    } cases[] = {
        {"chat", ChatSection::chat}, {"api", ChatSection::api}, {"API", std::nullopt},
        {"Chat", std::nullopt},      {"", std::nullopt},        {" api", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(chatSectionFromRawValue(c.raw), c.section) << c.raw.toStdString();
    // The round trip runs over the list itself, so a section listed there whose raw value does not
    // parse back fails without a new table row.
    for (const ChatSection section : allChatSections()) EXPECT_EQ(chatSectionFromRawValue(rawValue(section)), section);
    EXPECT_EQ(symbolName(ChatSection::api), "key.fill");
    EXPECT_EQ(symbolName(ChatSection::chat), "bubble.left.and.bubble.right");
}

TEST(ChatSectionCases, TitlesFollowTheInterfaceLanguage) {
    EXPECT_EQ(title(ChatSection::chat), DisplayPreferencesStore::localized("chat.subtab.chat"));
    EXPECT_EQ(title(ChatSection::api), "API");
}

TEST(ChatSectionCases, ARequestNamesAPageOnlyWithAStringOfAnExactRawValue) {
    const struct {
        QVariantMap userInfo;
        std::optional<ChatSection> section;
    } cases[] = {
        {{}, std::nullopt},
        {{{"tab", "Chat"}}, std::nullopt},
        {{{"chatSection", "api"}}, ChatSection::api},
        {{{"tab", "Monitor"}, {"chatSection", "chat"}}, ChatSection::chat},
        {{{"chatSection", "Api"}}, std::nullopt},
        {{{"chatSection", ""}}, std::nullopt},
        {{{"chatSection", 1}}, std::nullopt},
        {{{"chatSection", QByteArray("api")}}, std::nullopt},
    };
    // Only the chatSection key decides: "tab" alone gives nothing, and beside a valid chatSection
    // it does no harm. The value must hold a QString. QVariant could convert the QByteArray to the
    // same text, yet that row still expects nullopt.
    for (const auto& c : cases) EXPECT_EQ(ChatTabView::requestedSection(c.userInfo), c.section);
}

using ChatTabViewTest = test::ChatViewTest;

void post(const QVariantMap& userInfo, QObject* sender = nullptr) {
    platform::NotificationCenter::shared().post(kOpenMainWindow, sender, userInfo);
}

TEST_F(ChatTabViewTest, StartsOnTheChatAndFollowsRequestsFromAnySender) {
    model->setInputText("half a thought");
    model->setMessages({user("hello"), reply("hi")});
    {
        ChatTabView tab(*model, *account);
        tab.resize(800, 600);
        tab.show();
        EXPECT_EQ(tab.section(), ChatSection::chat);
        EXPECT_FALSE(tab.chatView()->isHidden());

        QObject shell;
        post({{"chatSection", "api"}}, &shell);
        EXPECT_EQ(tab.section(), ChatSection::api);
        EXPECT_TRUE(tab.chatView()->isHidden());
        // These run while the API page is up, so a fallback to the chat on an unknown value would
        // show as a change of section.
        for (const QVariantMap& ignored : {QVariantMap{}, QVariantMap{{"chatSection", "CHAT"}},
                                           QVariantMap{{"chatSection", 0}}, QVariantMap{{"chatSection", ""}}}) {
            post(ignored);
            EXPECT_EQ(tab.section(), ChatSection::api);
        }
        post({{"tab", "Chat"}, {"chatSection", "chat"}});
        EXPECT_EQ(tab.section(), ChatSection::chat);

        // The chat's own way to the API page, and the page's way back.
        tab.chatView()->header()->keyButton()->click();
        EXPECT_EQ(tab.section(), ChatSection::api);
        // An assertion, because the next line clicks through this pointer.
        ASSERT_NE(tab.apiPage()->backButton(), nullptr);
        QTest::mouseClick(tab.apiPage()->backButton(), Qt::LeftButton);
        EXPECT_EQ(tab.section(), ChatSection::chat);
    }
    // A tab built again starts on the chat, and nothing of the chat was lost.
    ChatTabView again(*model, *account);
    // The first tab was destroyed with its block, so the draft and messages checked below can only
    // come from the model.
    EXPECT_EQ(again.section(), ChatSection::chat);
    EXPECT_EQ(model->inputText(), "half a thought");
    EXPECT_EQ(model->messages().size(), 2);
    post({{"chatSection", "api"}});
    EXPECT_EQ(again.section(), ChatSection::api);
}

// The completion tests (Anthropic, LM Studio) poll only while the tab is
// shown, and the API page is the tab too.
TEST_F(ChatTabViewTest, TheTabCountsAsShownOnEitherPageUntilItGoes) {
    ChatTabView tab(*model, *account);
    tab.resize(800, 600);
    // Building and sizing the tab is not enough: the flag follows show and hide.
    EXPECT_FALSE(model->isChatTabShown());
    tab.show();
    EXPECT_TRUE(model->isChatTabShown());
    // The tab starts on the chat, so each step is a real change of page. The last one leaves the
    // API page up for the hide and show below.
    for (const ChatSection section : {ChatSection::api, ChatSection::chat, ChatSection::api}) {
        tab.setSection(section);
        EXPECT_TRUE(model->isChatTabShown()) << rawValue(section).toStdString();
    }
    tab.hide();
    EXPECT_FALSE(model->isChatTabShown());
    tab.show();
    EXPECT_TRUE(model->isChatTabShown());
}

}  // namespace
}  // namespace vantle
