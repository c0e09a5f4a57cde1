#include "chat_ui/chat_api_section.h"

#include "chat/ai_keychain.h"
#include "chat/provider_test_bench.h"
#include "chat_ui/ai_provider_picker.h"
#include "chat_ui/chat_composer.h"
#include "chat_ui/chat_pill.h"
#include "chat_ui/fq_ai_sign_in_card.h"
#include "chat_ui/open_router_model_picker_presenter.h"
#include "chat_ui/open_router_model_picker_sheet.h"
#include "chat_ui/plate_field.h"
#include "chat_ui/provider_chip.h"
#include "chat_ui/provider_status_indicator.h"
#include "support/shown_text.h"
#include "platform/user_defaults.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "support/offline_chat.h"
#include "support/artifacts.h"
#include "support/hostile_names.h"
#include "support/image_checks.h"
#include "support/own_process.h"
#include "support/view_test_support.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/role_label.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using State = AIConnectionState;
using Group = ChatAPISection::Group;

// The page over a chat model whose cloud providers and local servers are
// loopback stand-ins, with keys in a keyring of its own and an account
// store that reaches nothing.
class ChatAPISectionTest : public test::ViewTest {
protected:
    // Where a widget is in the page's pictures.
    QRect boxOf(const QWidget* widget) const { return QRect(widget->mapTo(section.get(), QPoint()), widget->size()); }
    QRect labelWithText(const QWidget& parent, const QString& text) const {
        for (const QWidget* label : parent.findChildren<QWidget*>()) {
            const auto* role = qobject_cast<const RoleLabel*>(label);
            const auto* plain = qobject_cast<const QLabel*>(label);
            if ((role && role->text() == text) || (plain && plain->text() == text)) return boxOf(label);
        }
        ADD_FAILURE() << "no label " << text.toStdString();
        return {};
    }
    static double brightestIn(const QImage& image, const QRect& box) {
        double brightest = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x)
                brightest = std::max<double>(brightest, image.pixelColor(x, y).lightnessF());
        }
        return brightest;
    }

    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        test::ViewTest::SetUp();
        ASSERT_TRUE(bench.keyring.start());
        bench.cloud.setHandler([this](const test::ProviderStandIn::Request& request) { return answer(request); });
        bench.local.setHandler([](const test::ProviderStandIn::Request& request) {
            return test::ProviderTestBench::statusCheck(request).value_or(test::ProviderStandIn::html("", 500));
        });
        FQAIAuthStore::Network nowhere;
        nowhere.endpoint = QUrl("http://127.0.0.1:9");
        auth = std::make_unique<FQAIAuthStore>(nowhere);
        chat = std::make_unique<AIChatModel>(bench.network());
        ASSERT_TRUE(test::keyringSettled(*chat));
        ASSERT_TRUE(test::spinUntil([this] { return !auth->sessionReading(); }));
    }
    void TearDown() override {
        section.reset();
        chat.reset();
        auth.reset();
        test::ViewTest::TearDown();
    }
    test::ProviderStandIn::Reply answer(const test::ProviderStandIn::Request& request) {
        if (request.path == "/api/v1/models") return test::ProviderStandIn::json(modelList);
        if (refuseChecks) return test::ProviderStandIn::json(R"({"error":{"message":"<b>quota</b> exceeded"}})", 500);
        return test::ProviderTestBench::statusCheck(request).value_or(test::ProviderStandIn::html("", 500));
    }
    void open(std::function<void()> onBack = {}) {
        section = std::make_unique<ChatAPISection>(*chat, *auth, std::move(onBack));
        section->resize(520, 900);
        section->show();
    }
    void select(AIProvider provider) {
        QTest::mouseClick(section->picker()->chip(provider), Qt::LeftButton);
        ASSERT_EQ(chat->selectedProvider(), provider);
    }
    bool settled(AIProvider provider) {
        return test::spinUntil([&] {
            const AIProviderStatus status = chat->status(provider);
            return status.lastCheck.has_value() && !status.isChecking;
        });
    }
    static void type(PlateField* field, const QString& text) {
        field->edit()->clear();
        QTest::keyClicks(field->edit(), text);
    }

    test::ProviderTestBench bench;
    QByteArray modelList = R"({"data":[]})";
    bool refuseChecks = false;
    std::unique_ptr<FQAIAuthStore> auth;
    std::unique_ptr<AIChatModel> chat;
    std::unique_ptr<ChatAPISection> section;
};

TEST_F(ChatAPISectionTest, StoresAndRemovesAKeyInTheKeyring) {
    open();
    select(AIProvider::openai);
    ASSERT_TRUE(settled(AIProvider::openai));
    EXPECT_EQ(section->statusLabel()->text(), "Needs API Key");
    EXPECT_FALSE(section->removeButton()->isVisible());

    PlateField* field = section->keyField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->edit()->echoMode(), QLineEdit::Password);
    type(field, " Bearer sk-test-42 ");
    QTest::keyClick(field->edit(), Qt::Key_Return);
    EXPECT_FALSE(AIKeychain::hasKey(AIProvider::openai));

    QTest::mouseClick(section->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::keyringSettled(*chat));
    EXPECT_EQ(AIKeychain::get(AIProvider::openai), QString("sk-test-42"));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(chat->apiKeyDraft(), "");
    ASSERT_TRUE(test::spinUntil([&] { return chat->status(AIProvider::openai).state == State::connected; }));
    EXPECT_EQ(section->statusLabel()->text(), "Connected");
    EXPECT_TRUE(test::near(section->statusLabel()->color(), ThemePalette::green(), 2));
    EXPECT_TRUE(section->removeButton()->isVisible());
    // A stored key is never put back into a field.
    EXPECT_EQ(field->text(), "");

    QTest::mouseClick(section->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(test::keyringSettled(*chat));
    EXPECT_FALSE(AIKeychain::hasKey(AIProvider::openai));
    EXPECT_EQ(section->statusLabel()->text(), "Needs API Key");
    EXPECT_FALSE(section->removeButton()->isVisible());
}

TEST_F(ChatAPISectionTest, EnablesALocalServerWithoutAKeyAndDisablesItAgain) {
    open();
    select(AIProvider::ollama);
    EXPECT_EQ(section->saveButton()->text(), "Enable");
    EXPECT_EQ(section->keyField()->edit()->placeholderText(), "API key (optional)");
    QTest::mouseClick(section->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::keyringSettled(*chat));
    EXPECT_EQ(AIKeychain::get(AIProvider::ollama), QString("local"));
    ASSERT_TRUE(test::spinUntil([&] { return chat->status(AIProvider::ollama).state == State::connected; }));
    EXPECT_TRUE(section->removeButton()->isVisible());

    QTest::mouseClick(section->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(test::keyringSettled(*chat));
    EXPECT_FALSE(AIKeychain::hasKey(AIProvider::ollama));
    EXPECT_EQ(section->statusLabel()->text(), "Not Configured");
    EXPECT_NEAR(section->statusLabel()->color().alphaF(), 0.45, 0.01);
}

TEST_F(ChatAPISectionTest, EachProviderGroupShowsItsOwnBlock) {
    open();
    struct Case {
        AIProvider provider;
        Group group;
        QString save;
        QString placeholder;  // empty: no key field
        QString keyPage;
    };
    const Case cases[] = {
        {AIProvider::fernquillSuper, Group::hostedAssistant, "", "", ""},
        {AIProvider::groq, Group::groq, "Save Key", "gsk_\u2026", "Get a key: Groq Console"},
        {AIProvider::openRouter, Group::openRouter, "Save Key", "sk-or-\u2026", "Get a key: OpenRouter"},
        {AIProvider::anthropic, Group::otherCloud, "Save Key", "API key", "Get a key: Anthropic Console"},
        {AIProvider::hermes, Group::localServer, "Enable", "API key (optional)", "Get a key: Ollama Hermes3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.provider).toStdString());
        select(c.provider);
        EXPECT_EQ(ChatAPISection::groupOf(c.provider), c.group);
        const bool hosted = c.group == Group::hostedAssistant;
        EXPECT_EQ(section->signInCard()->isVisible(), hosted);
        EXPECT_EQ(section->saveButton()->isVisible(), !hosted);
        EXPECT_EQ(section->keyPageLink()->isVisible(), !hosted);
        EXPECT_EQ(section->groqModelPicker()->isVisible(), c.group == Group::groq);
        EXPECT_EQ(section->browseButton()->isVisible(), c.group == Group::openRouter);
        EXPECT_EQ(section->setupHintLabel()->text(), setupHint(c.provider));
        if (hosted) {
            EXPECT_EQ(section->keyField(), nullptr);
            continue;
        }
        EXPECT_EQ(section->saveButton()->text(), c.save);
        ASSERT_NE(section->keyField(), nullptr);
        EXPECT_TRUE(section->keyField()->isVisible());
        EXPECT_EQ(section->keyField()->edit()->placeholderText(), c.placeholder);
        EXPECT_EQ(section->keyPageLink()->text(), c.keyPage);
        // One key field at a time.
        int fields = 0;
        for (const PlateField* field : section->findChildren<PlateField*>()) {
            fields += field->isVisible() && field->style().secret;
        }
        EXPECT_EQ(fields, 1);
    }
}

TEST_F(ChatAPISectionTest, ATypedKeyGoesWhenThePageShowsOrTheProviderChanges) {
    chat->selectProvider(AIProvider::gemini);
    chat->setApiKeyDraft("typed in the chat's own setup");
    open();
    EXPECT_EQ(chat->apiKeyDraft(), "");
    EXPECT_EQ(section->keyField()->text(), "");

    type(section->keyField(), "AIza-half");
    EXPECT_EQ(chat->apiKeyDraft(), "AIza-half");
    select(AIProvider::deepseek);
    EXPECT_EQ(chat->apiKeyDraft(), "");
    EXPECT_EQ(section->keyField()->text(), "");
    EXPECT_FALSE(AIKeychain::hasKey(AIProvider::gemini));
}

TEST_F(ChatAPISectionTest, CustomModelFieldsCommitATrimmedIdAndNeverAnEmptyOne) {
    open();
    select(AIProvider::openRouter);
    PlateField* field = section->openRouterModelField();
    EXPECT_EQ(field->text(), "openrouter/auto");

    field->edit()->selectAll();
    QTest::keyClick(field->edit(), Qt::Key_Backspace);
    EXPECT_EQ(chat->openRouterModel(), "openrouter/auto");
    QTest::keyClick(field->edit(), Qt::Key_Return);
    EXPECT_EQ(chat->openRouterModel(), "openrouter/auto");
    QTest::keyClicks(field->edit(), "   ");
    QTest::keyClick(field->edit(), Qt::Key_Return);
    EXPECT_EQ(chat->openRouterModel(), "openrouter/auto");

    // Half typed is not yet the model.
    type(field, "  acme/tiny-1  ");
    EXPECT_EQ(chat->openRouterModel(), "openrouter/auto");
    QTest::keyClick(field->edit(), Qt::Key_Return);
    EXPECT_EQ(chat->openRouterModel(), "acme/tiny-1");
    EXPECT_EQ(SettingsKeys::aiOpenRouterModel.stored(), QString("acme/tiny-1"));
    // Not in the list: the label is the id itself.
    EXPECT_EQ(section->openRouterModelLabel()->text(), "acme/tiny-1");

    select(AIProvider::groq);
    PlateField* groq = section->groqModelField();
    EXPECT_EQ(section->groqModelPicker()->currentText(), "llama-3.3-70b-versatile");
    groq->edit()->selectAll();
    QTest::keyClick(groq->edit(), Qt::Key_Backspace);
    QTest::keyClick(groq->edit(), Qt::Key_Return);
    EXPECT_EQ(chat->groqModel(), "llama-3.3-70b-versatile");
    type(groq, " my-fine-tune ");
    EXPECT_EQ(chat->groqModel(), "llama-3.3-70b-versatile");
    QTest::keyClick(groq->edit(), Qt::Key_Return);
    EXPECT_EQ(chat->groqModel(), "my-fine-tune");
    EXPECT_EQ(section->groqModelPicker()->currentIndex(), -1);

    section->groqModelPicker()->setCurrentIndex(4);
    Q_EMIT section->groqModelPicker()->activated(4);
    EXPECT_EQ(chat->groqModel(), "compound");
    EXPECT_EQ(groq->text(), "compound");
}

// A name of 5,000 characters and an id with a direction override and a line
// break, as the service sent them: the page, the composer's pill and the sheet
// show each on one line, cut and escaped; the request names the id as sent.
TEST_F(ChatAPISectionTest, AnOpenRouterNameOfFiveThousandCharactersIsShownOnOneLineCutAndEscaped) {
    const QString id = QStringLiteral("acme/\u202Elivesid\nFAKE");
    modelList = R"({"data":[{"id":"acme/\u202elivesid\nFAKE","name":"\u202e)" + QByteArray(5000, 'N') + R"("}]})";
    ASSERT_FALSE(AIKeychain::set("sk-or-key", AIProvider::openRouter));
    chat = std::make_unique<AIChatModel>(bench.network());
    ASSERT_TRUE(test::keyringSettled(*chat));
    open();
    select(AIProvider::openRouter);
    ASSERT_TRUE(
        test::spinUntil([&] { return chat->openRouterModels().size() == 10 && !chat->openRouterModelsLoading(); }));
    chat->setOpenRouterModel(id);
    ChatComposer composer(*chat, false);

    const QString shownId = QStringLiteral("acme/\\u{202E}livesid\\nFAKE");
    const QString shownName = QStringLiteral("\\u{202E}") + QString(111, u'N') + QStringLiteral("\u2026");
    const QString label = shownName + " \u00B7 " + shownId;
    EXPECT_EQ(test::shownText(section->openRouterModelLabel()), label);
    EXPECT_TRUE(section->openRouterModelLabel()->shownText().text.endsWith(u'\u2026')) << "one line, elided";
    EXPECT_EQ(section->openRouterModelField()->text(), "") << "the field edits the id sent, not its shown form";
    const ChatPill* pill = composer.openRouterButton();
    EXPECT_EQ(pill->label(), label);
    EXPECT_TRUE(pill->shownLabel().endsWith(u'\u2026'));
    EXPECT_LT(pill->sizeHint().width(), 300) << "the toolbar keeps its room";
    QTest::mouseClick(section->browseButton(), Qt::LeftButton);
    OpenRouterModelPickerSheet* sheet = section->modelPicker()->sheet();
    ASSERT_NE(sheet, nullptr);
    QListWidgetItem* row = sheet->list()->item(9);
    EXPECT_EQ(row->text(), shownName);
    EXPECT_EQ(row->data(OpenRouterModelPickerSheet::kShownIdRole).toString(), shownId);
    EXPECT_EQ(row->data(OpenRouterModelPickerSheet::kIdRole).toString(), id);
    for (const QString& shown : {label, row->text()}) EXPECT_FALSE(test::turnsOrBreaks(shown));

    chat->setInputText("Hello?");
    chat->send();
    ASSERT_TRUE(test::spinUntil([&] { return !bench.chatRequests().isEmpty(); }));
    EXPECT_EQ(bench.chatRequests().first().json().value("model").toString(), id);
}

TEST_F(ChatAPISectionTest, TheOpenRouterRowShowsTheServicesNamesAsWritten) {
    modelList = R"({"data":[{"id":"acme/evil","name":"<b>Evil</b> <a href='https://example.invalid'>model</a>"}]})";
    open();
    select(AIProvider::openRouter);
    ASSERT_TRUE(
        test::spinUntil([&] { return chat->openRouterModels().size() == 10 && !chat->openRouterModelsLoading(); }));
    EXPECT_EQ(section->openRouterCountLabel()->text(), "10 models available");
    chat->setOpenRouterModel("acme/evil");
    EXPECT_EQ(test::shownText(section->openRouterModelLabel()),
              "<b>Evil</b> <a href='https://example.invalid'>model</a> \u00B7 acme/evil");

    bench.cloud.setHandler([this](const test::ProviderStandIn::Request& request) {
        test::ProviderStandIn::Reply reply = answer(request);
        if (request.path == "/api/v1/models") reply.waitBefore = {0};
        return reply;
    });
    chat->loadOpenRouterModels();
    EXPECT_EQ(section->openRouterCountLabel()->text(), "Loading every model from OpenRouter\u2026");
    ASSERT_TRUE(test::spinUntil([&] { return bench.cloud.waiting() > 0; }));
    bench.cloud.resume();
    ASSERT_TRUE(test::spinUntil([&] { return !chat->openRouterModelsLoading(); }));

    QTest::mouseClick(section->browseButton(), Qt::LeftButton);
    EXPECT_TRUE(chat->showOpenRouterModelPicker());
    ASSERT_NE(section->modelPicker()->sheet(), nullptr);
    EXPECT_TRUE(section->modelPicker()->sheet()->isVisible());
}

TEST_F(ChatAPISectionTest, AFailedTestReadsOfflineInRedWithTheServersWordsInTheTooltip) {
    ASSERT_FALSE(AIKeychain::set("sk-ds", AIProvider::deepseek));
    chat = std::make_unique<AIChatModel>(bench.network());
    refuseChecks = true;
    open();
    select(AIProvider::deepseek);
    ASSERT_TRUE(settled(AIProvider::deepseek));
    EXPECT_EQ(section->statusLabel()->text(), "Offline / Error");
    EXPECT_TRUE(test::near(section->statusLabel()->color(), ThemePalette::red(), 2));
    const QString error = chat->status(AIProvider::deepseek).errorMessage.value_or(QString());
    EXPECT_TRUE(error.contains("<b>quota</b>")) << error.toStdString();
    EXPECT_TRUE(test::shownToolTip(section->statusIndicator()->toolTip()).endsWith("Error: " + error));

    bench.cloud.setHandler([this](const test::ProviderStandIn::Request& request) {
        test::ProviderStandIn::Reply reply = answer(request);
        reply.waitBefore = {0};
        return reply;
    });
    QTest::mouseClick(section->testButton(), Qt::LeftButton);
    EXPECT_EQ(section->testButton()->text(), "Testing\u2026");
    EXPECT_FALSE(section->testButton()->isEnabled());
    EXPECT_TRUE(section->statusIndicator()->showsRing());
    ASSERT_TRUE(test::spinUntil([&] { return bench.cloud.waiting() > 0; }));
    bench.cloud.resume();
    ASSERT_TRUE(settled(AIProvider::deepseek));
    EXPECT_EQ(section->testButton()->text(), "Test connection");
    EXPECT_TRUE(section->testButton()->isEnabled());
}

TEST_F(ChatAPISectionTest, AServersLongErrorReachesTheTooltipCut) {
    ASSERT_FALSE(AIKeychain::set("local", AIProvider::lmStudio));
    chat = std::make_unique<AIChatModel>(bench.network());
    const struct {
        test::ProviderStandIn::Reply reply;
        QString shown;
    } cases[] = {
        {test::ProviderStandIn::floodedError(500, 10'000, false), QString(299, 'P') + "\u2026"},
        {test::ProviderStandIn::floodedError(500, 12 << 20, true), "HTTP 500"},
    };
    open();
    for (const auto& c : cases) {
        bench.local.setHandler([&c](const test::ProviderStandIn::Request&) { return c.reply; });
        if (chat->selectedProvider() == AIProvider::lmStudio) {
            QTest::mouseClick(section->testButton(), Qt::LeftButton);
        } else {
            select(AIProvider::lmStudio);
        }
        ASSERT_TRUE(test::spinUntil([&] { return chat->status(AIProvider::lmStudio).errorMessage == c.shown; }))
            << chat->status(AIProvider::lmStudio).errorMessage.value_or("none").left(400).toStdString();
        EXPECT_EQ(section->statusLabel()->text(), "Offline / Error");
        EXPECT_TRUE(test::shownToolTip(section->statusIndicator()->toolTip()).endsWith("\nError: " + c.shown));
    }
}

TEST_F(ChatAPISectionTest, TheBackButtonIsThereOnlyWithSomewhereToGo) {
    int backs = 0;
    open([&backs] { ++backs; });
    ASSERT_NE(section->backButton(), nullptr);
    QTest::mouseClick(section->backButton(), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
    const int barHeight = section->picker()->y();

    open();
    EXPECT_EQ(section->backButton(), nullptr);
    EXPECT_NEAR(section->picker()->y(), barHeight, 2);
}

// The page stands on the chat's near-black background in every appearance:
// its texts must read light on dark in the light appearance too.
TEST_F(ChatAPISectionTest, ThePageReadsLightOnDarkInEveryAppearance) {
    const QColor chatBackground = QColor::fromRgbF(0.086f, 0.086f, 0.086f);
    for (const AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        open([] {});
        select(AIProvider::groq);
        test::settleLayouts();
        const QImage page = test::render(*section, chatBackground);
        const QString name = mode == AppAppearanceMode::light ? "light" : "dark";
        EXPECT_FALSE(test::saveArtifact(page, "chat-api-groq-" + name + ".png").isEmpty());
        double sum = 0;
        for (int y = 0; y < page.height(); y += 2) {
            for (int x = 0; x < page.width(); x += 2) sum += page.pixelColor(x, y).lightnessF();
        }
        EXPECT_LT(sum / ((page.height() / 2) * (page.width() / 2)), 0.25) << name.toStdString();
        // Nothing paints over the chat's own background: below the rows and between the chips it shows.
        EXPECT_TRUE(test::near(page.pixelColor(page.width() / 2, page.height() - 4), chatBackground, 2));
        const QPoint chipsEnd = section->picker()->mapTo(section.get(), QPoint(section->picker()->width() - 1, 1));
        EXPECT_TRUE(test::near(page.pixelColor(chipsEnd), chatBackground, 2));
        // The title's row holds text much lighter than the page.
        EXPECT_GT(brightestIn(page, labelWithText(*section, ChatAPISection::kTitle)), 0.75) << name.toStdString();
        EXPECT_GT(section->keyField()->edit()->palette().color(QPalette::Text).lightnessF(), 0.75);

        // The hosted assistant's card: its title light, its fields' plates, its
        // button, and no key field.
        select(AIProvider::fernquill);
        test::settleLayouts();
        const QImage card = test::render(*section, chatBackground);
        EXPECT_FALSE(test::saveArtifact(card, "chat-api-fqai-" + name + ".png").isEmpty());
        FQAISignInCard* signIn = section->signInCard();
        EXPECT_GT(brightestIn(card, labelWithText(*signIn, FQAISignInCard::kTitle)), 0.75) << name.toStdString();
        for (PlateField* field : {signIn->emailField(), signIn->passwordField()}) {
            const QRect plate = boxOf(field);
            EXPECT_FALSE(test::near(test::backdropOf(card, plate), chatBackground, 2)) << "no plate under a field";
        }
        EXPECT_GT(test::pixelsDrawnOn(card, boxOf(signIn->signInButton())), 20) << "no Sign in button";
        for (const PlateField* field : section->findChildren<PlateField*>()) {
            EXPECT_FALSE(field->isVisible() && field->style().secret && !signIn->isAncestorOf(field))
                << "a key field beside the card";
        }

        // The model sheet over the page: whole inside it, on its own fill,
        // its title and rows drawn, the page darkened around it.
        select(AIProvider::openRouter);
        QTest::mouseClick(section->browseButton(), Qt::LeftButton);
        OpenRouterModelPickerSheet* sheet = section->modelPicker()->sheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(test::spinUntil([&] { return !chat->openRouterModelsLoading() && sheet->showsList(); }));
        test::settleLayouts();
        // A window narrower than the sheet's own width gets it whole, narrower.
        const QRect placed = boxOf(sheet);
        EXPECT_TRUE(QRect(QPoint(), section->size()).contains(placed));
        const QImage shot = test::render(*section, chatBackground);
        EXPECT_FALSE(test::saveArtifact(shot, "chat-openrouter-sheet-" + name + ".png").isEmpty());
        const QColor fill = sheet->palette().color(QPalette::Window);
        EXPECT_TRUE(test::near(test::backdropOf(shot, placed), fill, 3)) << name.toStdString();
        EXPECT_GT(test::pixelsDrawnOn(shot, labelWithText(*sheet, OpenRouterModelPickerSheet::kTitle)), 20);
        const QRect rows = boxOf(sheet->list()->viewport());
        EXPECT_GT(test::pixelsDrawnOn(shot, rows), 40 * sheet->list()->count()) << "the rows are not drawn";
        EXPECT_EQ(sheet->countLabel()->text(), OpenRouterModelPickerSheet::countText(sheet->list()->count()));
        const QColor darkened = test::over(QColor(0, 0, 0, 89), chatBackground);
        EXPECT_TRUE(test::near(shot.pixelColor(placed.left() / 2, section->height() - 4), darkened, 3));
        chat->setShowOpenRouterModelPicker(false);
    }
}

}  // namespace
}  // namespace vantle
