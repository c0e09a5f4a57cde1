/*
 * Drives the chat's input bar against a live model and checks both directions: typed text, pastes
 * and menu picks must reach the model, and changes made on the model must show in the widgets. The
 * static rules are tested first, with no widget. The other tests share a fixture that builds the
 * composer on the model set up by its base, so the composer must be made after that model and
 * destroyed before it.
 */
#include "chat_ui/chat_composer.h"

#include "chat_ui/chat_label.h"
#include "chat_ui/chat_pill.h"
#include "platform/user_defaults.h"
#include "settings/settings_keys.h"

#include "chat_view_test_support.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(ChatComposerRules, SendingNeedsMoreThanWhiteSpaceAndNoReplyUnderWay) {
    // White space around a text does not block it: "\n hi \n" may go, while "hi" is held back as
    // long as a reply is loading.
    const struct {
        const char* text;
        bool loading;
        bool allowed;
    } cases[] = {
        {"", false, false},  {"  \n\t ", false, false}, {"hi", false, true},
        {"hi", true, false}, {"\n hi \n", false, true},
    };
    for (const auto& c : cases) EXPECT_EQ(ChatComposer::canSend(c.text, c.loading), c.allowed) << c.text;
    EXPECT_EQ(ChatComposer::openRouterTooltip(9), "OpenRouter model — browse all 9 models");
    EXPECT_EQ(ChatComposer::marginsFor(true), (ChatComposer::Margins{12, 10}));
    EXPECT_EQ(ChatComposer::marginsFor(false), (ChatComposer::Margins{22, 14}));
}

class ChatComposerTest : public test::ChatViewTest {
protected:
    void SetUp() override {
        test::ChatViewTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's own SetUp, so control
        // still comes back here. Without this check the next line could dereference a model that
        // was not made.
        if (IsSkipped() || HasFatalFailure()) return;
        composer = std::make_unique<ChatComposer>(*model, false);
        composer->resize(700, composer->sizeHint().height());
        composer->show();
    }
    void TearDown() override {
        // The composer was built on *model, so it has to go before the base tears down. After a
        // skipped SetUp it is null and reset() does nothing.
        composer.reset();
        test::ChatViewTest::TearDown();
    }
    std::unique_ptr<ChatComposer> composer;
};

TEST_F(ChatComposerTest, TypingWritesTheInputAndTheSendButtonFollowsIt) {
    QTest::keyClicks(composer->field(), "  ");
    EXPECT_EQ(model->inputText(), "  ");
    EXPECT_FALSE(composer->sendButton()->isEnabled());
    // Return on two spaces must neither send nor clear them. They stay in the field, which is why
    // the text expected further down begins with them.
    QTest::keyClick(composer->field(), Qt::Key_Return);
    EXPECT_EQ(model->inputText(), "  ") << "blank input stays";
    EXPECT_TRUE(model->messages().isEmpty());

    QTest::keyClicks(composer->field(), "two");
    // With Shift held, Return adds a line break instead of sending.
    QTest::keyClick(composer->field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(composer->field(), "lines");
    EXPECT_EQ(model->inputText(), "  two\nlines");
    EXPECT_TRUE(composer->sendButton()->isEnabled());
    // The text is still fit to send, so only the loading flag can have disabled the button.
    model->setIsLoading(true);
    EXPECT_FALSE(composer->sendButton()->isEnabled());
    model->setIsLoading(false);

    // Now the other direction: text set on the model replaces the whole field, and Return then
    // sends it and empties both.
    model->setInputText("from a starter");
    EXPECT_EQ(composer->field()->toPlainText(), "from a starter");
    QTest::keyClick(composer->field(), Qt::Key_Return);
    EXPECT_EQ(model->inputText(), "");
    // An assertion that stops the test, because the next line indexes into the list.
    ASSERT_EQ(model->messages().size(), 2);
    EXPECT_EQ(model->messages()[0].text, "from a starter");
    EXPECT_EQ(composer->field()->toPlainText(), "");
}

TEST_F(ChatComposerTest, TheFieldGrowsToEightLinesAndThenScrolls) {
    // Taken while the field is empty, as the one-line height to compare with.
    const int one = composer->field()->sizeHint().height();
    model->setInputText("1\n2\n3");
    EXPECT_EQ(composer->field()->visibleLines(), 3);
    EXPECT_GT(composer->field()->sizeHint().height(), one);
    // Nine lines against a limit of eight: visibleLines() stops at 8, and eleven lines must then
    // give the same height.
    model->setInputText("1\n2\n3\n4\n5\n6\n7\n8\n9");
    EXPECT_EQ(composer->field()->visibleLines(), 8);
    const int eight = composer->field()->sizeHint().height();
    model->setInputText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11");
    EXPECT_EQ(composer->field()->sizeHint().height(), eight);
    // Lets pending layout work run before the scroll bar's range is read.
    QCoreApplication::processEvents();
    EXPECT_GT(composer->field()->verticalScrollBar()->maximum(), 0);
}

TEST_F(ChatComposerTest, MenusListTheProvidersAndGroqModelsAndChangeTheModel) {
    // These action pointers are used through the whole test, so the menu must keep its actions and
    // only move the check mark when the provider changes.
    const QList<QAction*> providers = composer->providerMenu()->actions();
    ASSERT_EQ(providers.size(), 12);
    EXPECT_EQ(providers[6]->text(), "Groq");
    EXPECT_EQ(providers[8]->text(), "OpenRouter");
    EXPECT_TRUE(providers[0]->isChecked());
    EXPECT_EQ(composer->providerMenuButton()->label(), "fq.AI");
    EXPECT_TRUE(composer->groqMenuButton()->isHidden());
    EXPECT_TRUE(composer->openRouterButton()->isHidden());

    // trigger() acts as a pick from the menu without opening it.
    providers[6]->trigger();
    EXPECT_EQ(model->selectedProvider(), AIProvider::groq);
    EXPECT_EQ(composer->providerMenuButton()->label(), "Groq");
    EXPECT_TRUE(providers[6]->isChecked());
    EXPECT_FALSE(providers[0]->isChecked());
    ASSERT_FALSE(composer->groqMenuButton()->isHidden());
    const QList<QAction*> groq = composer->groqMenu()->actions();
    ASSERT_EQ(groq.size(), 6);
    EXPECT_EQ(groq.last()->text(), "compound-mini");
    groq.last()->trigger();
    EXPECT_EQ(model->groqModel(), "compound-mini");
    EXPECT_EQ(composer->groqMenuButton()->label(), "compound-mini");
    // The pick must also be written to the settings, not just held by the model.
    EXPECT_EQ(SettingsKeys::aiGroqModel.stored(), "compound-mini");

    // A model set elsewhere and outside the list: shown, and no item checked.
    model->setGroqModel("my-own-model");
    EXPECT_EQ(composer->groqMenuButton()->label(), "my-own-model");
    for (QAction* item : groq) EXPECT_FALSE(item->isChecked()) << item->text().toStdString();

    // OpenRouter: the button opens the picker and the list is fetched again.
    providers[8]->trigger();
    EXPECT_TRUE(composer->groqMenuButton()->isHidden());
    ASSERT_FALSE(composer->openRouterButton()->isHidden());
    EXPECT_EQ(composer->openRouterButton()->label(), "openrouter/auto");
    EXPECT_EQ(composer->openRouterButton()->toolTip(), "OpenRouter model — browse all 9 models");
    EXPECT_TRUE(model->openRouterModelsLoading());
    // The click is judged by a flag on the model; no picker widget is looked for here.
    QTest::mouseClick(composer->openRouterButton(), Qt::LeftButton);
    EXPECT_TRUE(model->showOpenRouterModelPicker());
}

TEST_F(ChatComposerTest, TheSearchBadgeIsALabelForEveryProvider) {
    for (const AIProvider provider : {AIProvider::fernquill, AIProvider::groq, AIProvider::ollama}) {
        model->selectProvider(provider);
        EXPECT_FALSE(composer->searchBadge()->isHidden());
    }
    // With this attribute Qt lets mouse events pass through the badge, so it cannot act as a
    // button.
    EXPECT_TRUE(composer->searchBadge()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(composer->searchBadge()->label(), "Search");
}

// Ten megabytes pasted held the program for minutes: a paste past the cap is
// refused before it reaches the field, with a note under it.
TEST_F(ChatComposerTest, APastePastTheCapIsRefusedWithANoteUntilTheTextChanges) {
    // The pasted texts are plain ASCII, where one character is one byte in UTF-8, so a cap in
    // bytes can be compared with QString sizes.
    const qint64 cap = ChatComposerField::kMaximumBytes;
    ChatComposerField* field = composer->field();
    EXPECT_TRUE(composer->noteLabel()->isHidden());
    QGuiApplication::clipboard()->setText(QString(10 * 1024 * 1024, 'x'));
    field->paste();
    // An oversized paste is dropped whole, not cut down to the cap.
    EXPECT_EQ(field->toPlainText(), "");
    EXPECT_EQ(model->inputText(), "");
    ASSERT_FALSE(composer->noteLabel()->isHidden());
    EXPECT_EQ(composer->noteLabel()->text(), ChatComposer::kTooLongNote);
    EXPECT_EQ(composer->noteLabel()->color(), ThemePalette::orange());

    QTest::keyClicks(field, "ab");
    EXPECT_TRUE(composer->noteLabel()->isHidden());
    // Two characters are already there, so cap - 2 more lands exactly on the cap: the limit is
    // inclusive and counts the existing text as well as the paste.
    QGuiApplication::clipboard()->setText(QString(cap - 2, 'y'));
    field->paste();
    EXPECT_EQ(model->inputText(), "ab" + QString(cap - 2, 'y'));
    EXPECT_TRUE(composer->noteLabel()->isHidden());
    // One character past a full field is enough to be refused, and the size stays at the cap.
    QGuiApplication::clipboard()->setText("z");
    field->paste();
    EXPECT_EQ(model->inputText().size(), cap);
    EXPECT_FALSE(composer->noteLabel()->isHidden());
}

}  // namespace
}  // namespace vantle
