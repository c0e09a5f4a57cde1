/*
 * Checks the inline key setup in its two forms: compact, where a key is typed and saved in place,
 * and full size, where a single button leads to the API page. open() builds the form a test asks
 * for over the fixture's chat model, whose selected provider decides the title, the key field and
 * the wording of the save button. A saved key goes through the chat model into the keyring, so the
 * tests wait for the keyring to settle before they read it back.
 */
#include "chat_ui/inline_key_setup.h"

#include "chat/ai_chat_model.h"
#include "chat/ai_keychain.h"
#include "chat_ui/ai_provider_picker.h"
#include "chat_ui/chat_label.h"
#include "chat_ui/provider_chip.h"
#include "support/offline_chat.h"
#include "support/own_process.h"
#include "support/test_keyring.h"
#include "support/view_test_support.h"
#include "ui_kit/pressable_view.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// The setup over a chat model of its own, keys in a keyring of its own.
class InlineKeySetupTest : public test::ViewTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        test::ViewTest::SetUp();
        ASSERT_TRUE(keyring.start());
        // The model is built once the keyring runs, and its first reading of the keys is waited
        // out, so that the tests start from a known, empty state.
        chat = std::make_unique<AIChatModel>(test::offlineChat());
        ASSERT_TRUE(test::keyringSettled(*chat));
    }
    void TearDown() override {
        // The setup refers to the chat model and so must go before it.
        setup.reset();
        chat.reset();
        test::ViewTest::TearDown();
    }
    void open(bool compact, std::function<void()> onOpenAPISetup = {}) {
        // A second call replaces the earlier setup, as the window test does. An empty
        // onOpenAPISetup is passed on as it is, and mainWindowAsks counts the calls of the other
        // callback.
        setup = std::make_unique<InlineKeySetup>(*chat, compact, std::move(onOpenAPISetup),
                                                 [this] { ++mainWindowAsks; });
        setup->resize(380, 520);
        setup->show();
    }

    test::TestKeyring keyring;
    std::unique_ptr<AIChatModel> chat;
    std::unique_ptr<InlineKeySetup> setup;
    int mainWindowAsks = 0;
};

TEST_F(InlineKeySetupTest, InThePopoverAKeyIsTypedAndSavedInPlace) {
    chat->selectProvider(AIProvider::openai);
    open(true);
    EXPECT_EQ(setup->titleLabel()->text(), "Set up OpenAI");
    ASSERT_NE(setup->keyField(), nullptr);
    EXPECT_TRUE(setup->keyPlate()->isVisible());
    EXPECT_EQ(setup->keyField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(setup->saveButton()->text(), "Save Key");
    EXPECT_EQ(setup->openAPISetupButton(), nullptr);
    // "Save Key" has no font of its own: it takes that of the setup.
    EXPECT_EQ(setup->saveButton()->sizeHint().height(), int(std::ceil(QFontMetricsF(setup->font()).height())));
    // Doubling the font on the living setup shows that the button follows later changes too. Its
    // height is exactly the font's line height rounded up, with no padding added.
    QFont larger = setup->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    setup->setFont(larger);
    EXPECT_EQ(setup->saveButton()->sizeHint().height(), int(std::ceil(QFontMetricsF(larger).height())));

    // Saving with an empty field stores nothing. The wait gives a write time to finish before its
    // absence is checked.
    QTest::mouseClick(setup->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::keyringSettled(*chat));
    EXPECT_FALSE(AIKeychain::hasKey(AIProvider::openai));
    // The blanks around the key are dropped on saving: " sk-inline-7 " is stored as "sk-inline-7".
    QTest::keyClicks(setup->keyField(), " sk-inline-7 ");
    // Return does not save the key; the click on the button below does.
    QTest::keyClick(setup->keyField(), Qt::Key_Return);
    EXPECT_FALSE(AIKeychain::hasKey(AIProvider::openai));
    QTest::mouseClick(setup->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::keyringSettled(*chat));
    EXPECT_EQ(AIKeychain::get(AIProvider::openai), QString("sk-inline-7"));
    EXPECT_TRUE(chat->isConfigured(AIProvider::openai));
    EXPECT_EQ(setup->keyField()->text(), "");

    QTest::mouseClick(setup->mainWindowLink(), Qt::LeftButton);
    EXPECT_EQ(mainWindowAsks, 1);
}

TEST_F(InlineKeySetupTest, ALocalServerIsEnabledWithoutAKey) {
    chat->selectProvider(AIProvider::ollama);
    open(true);
    EXPECT_EQ(setup->titleLabel()->text(), "Set up Ollama");
    EXPECT_FALSE(setup->keyPlate()->isVisible());
    EXPECT_EQ(setup->saveButton()->text(), "Enable");
    QTest::mouseClick(setup->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::keyringSettled(*chat));
    // A provider that needs no key is stored with the word "local" in the key's place, and it is
    // reported as configured from then on.
    EXPECT_EQ(AIKeychain::get(AIProvider::ollama), QString("local"));
    EXPECT_TRUE(chat->isConfigured(AIProvider::ollama));

    // Picking a key provider in the chips brings the field back.
    QTest::mouseClick(setup->picker()->chip(AIProvider::gemini), Qt::LeftButton);
    EXPECT_EQ(setup->titleLabel()->text(), "Set up Gemini");
    EXPECT_TRUE(setup->keyPlate()->isVisible());
    EXPECT_EQ(setup->saveButton()->text(), "Save Key");
}

TEST_F(InlineKeySetupTest, InTheWindowOneButtonLeadsToTheAPIPage) {
    chat->selectProvider(AIProvider::deepseek);
    int opened = 0;
    open(false, [&opened] { ++opened; });
    // The full-size form does not create the field and the save button at all, so the accessors
    // return null rather than a hidden widget.
    EXPECT_EQ(setup->keyField(), nullptr);
    EXPECT_EQ(setup->saveButton(), nullptr);
    ASSERT_NE(setup->openAPISetupButton(), nullptr);
    EXPECT_EQ(setup->openAPISetupButton()->text(), "Open API Setup");
    QTest::mouseClick(setup->openAPISetupButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(mainWindowAsks, 0);

    // Without a callback the full-size form has no button to offer, so none is created.
    open(false);
    EXPECT_EQ(setup->openAPISetupButton(), nullptr);
    // padding() takes the compact flag; the layout's real margin must agree with its answer for
    // the full size.
    EXPECT_EQ(setup->padding(false), 24);
    EXPECT_EQ(setup->layout()->contentsMargins().left(), 24);
}

}  // namespace
}  // namespace vantle
