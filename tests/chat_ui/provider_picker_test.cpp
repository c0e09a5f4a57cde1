/*
 * Tests the row of provider chips and the status dot that each chip carries. The dot is first
 * tested alone: its colour, ring, accessible name and tooltip come from a status value. The picker
 * is then built over an offline chat model, from which its chips take their status and selection,
 * and to which a tap writes the selection back. The picker tests build the chat model themselves,
 * because one of them has to see the chips before the keyring has answered.
 */
#include "chat_ui/ai_provider_picker.h"

#include "chat/ai_chat_model.h"
#include "chat_ui/provider_chip.h"
#include "chat_ui/provider_status_indicator.h"
#include "support/shown_text.h"
#include "platform/user_defaults.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "support/offline_chat.h"
#include "support/own_process.h"
#include "support/test_keyring.h"
#include "support/view_test_support.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using S = AIConnectionState;

TEST(ProviderStatusIndicatorTest, DotRingNameAndTooltipFollowTheStatus) {
    const QDateTime checked = QDateTime::currentDateTime();
    // The ring follows the status's last field and not its state: the middle case sets it and has
    // a ring, while the picker's chips below say "Needs API Key" without one.
    struct Case {
        AIProviderStatus status;
        QColor dot;
        bool ring;
        QString name;
    };
    const QColor amber = QColor::fromRgbF(1, 0.82f, 0.2f);
    const Case cases[] = {
        {{S::connected, checked, std::nullopt, false}, ThemePalette::green(), false, "Connected"},
        {{S::needsApiKey, std::nullopt, std::nullopt, true}, amber, true, "Needs API Key"},
        {{S::offlineError, checked, QString("refused"), false}, ThemePalette::red(), false, "Offline / Error"},
    };
    for (const Case& c : cases) {
        ProviderStatusIndicator indicator(c.status);
        // The tolerance of 2 absorbs the rounding between the floating-point colour and its stored
        // form.
        EXPECT_TRUE(test::near(indicator.dotColor(), c.dot, 2)) << c.name.toStdString();
        EXPECT_EQ(indicator.showsRing(), c.ring) << c.name.toStdString();
        EXPECT_EQ(indicator.accessibleName(), c.name);
        EXPECT_EQ(test::shownToolTip(indicator.toolTip()), c.status.detailText()) << c.name.toStdString();
    }
    // A default status is the unconfigured one: its dot is faded to 0.45 opacity, and its tooltip
    // has a dash for a check that never ran.
    ProviderStatusIndicator faded;
    EXPECT_NEAR(faded.dotColor().alphaF(), 0.45, 0.01);
    EXPECT_EQ(test::shownToolTip(faded.toolTip()),
              "\u26AA Not Configured\nLast check: \u2014\nTap Enable to configure this provider.");
}

TEST(ProviderStatusIndicatorTest, AServersErrorInTheTooltipIsShownAsWritten) {
    // Bold text, a link, a bare ampersand and an image tag: each would look different, or vanish,
    // if the tooltip treated the error as markup.
    const QString error = "<b>Bad gateway</b> <a href=\"https://example.invalid\">retry</a> & <img src=x>";
    ProviderStatusIndicator indicator({S::offlineError, QDateTime::currentDateTime(), error, false});
    const QStringList lines = test::shownToolTip(indicator.toolTip()).split('\n');
    // State, last check and error, one line each. An error that was split or swallowed would
    // change the count.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], "Error: " + error);
}

// The picker over a chat model of its own: a keyring of its own too, so
// only the keys a test stores count.
class AIProviderPickerTest : public test::ViewTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        test::ViewTest::SetUp();
        ASSERT_TRUE(keyring.start());
    }
    test::TestKeyring keyring;
};

TEST_F(AIProviderPickerTest, EveryProviderHasAChipWithItsFirstStatus) {
    AIChatModel chat(test::offlineChat());
    AIProviderPicker picker(chat);
    QStringList titles;
    for (const ProviderChip* chip : picker.chips()) titles << chip->title();
    EXPECT_EQ(titles, QStringList({"fq.AI", "fq.AI Super", "fq.AI FernCode", "Gemini", "OpenAI", "Anthropic", "Groq",
                                   "DeepSeek", "OpenRouter", "LM Studio", "Ollama", "Hermes"}));
    // Until the keyring has answered, whether a provider has its key is not known.
    ASSERT_TRUE(chat.keysReading());
    // These checks have to come before keyringSettled(), which waits until the reading is over.
    for (const AIProvider provider : {AIProvider::openai, AIProvider::openRouter, AIProvider::ollama}) {
        const ProviderStatusIndicator* dot = picker.chip(provider)->indicator();
        EXPECT_EQ(dot->accessibleName(), "Reading Key") << rawValue(provider).toStdString();
        EXPECT_TRUE(dot->showsRing());
    }
    // This provider does not wait for the keyring: it already has its status while the keys are
    // being read.
    EXPECT_EQ(picker.chip(AIProvider::fernquill)->indicator()->accessibleName(), "Not Configured");
    ASSERT_TRUE(test::keyringSettled(chat));

    // With an empty keyring the providers that need a key ask for one, and the ring goes once the
    // reading is done. The three in the next loop are merely not configured.
    for (const AIProvider provider : {AIProvider::gemini, AIProvider::openai, AIProvider::anthropic, AIProvider::groq,
                                      AIProvider::deepseek, AIProvider::openRouter}) {
        const ProviderStatusIndicator* dot = picker.chip(provider)->indicator();
        EXPECT_EQ(dot->accessibleName(), "Needs API Key") << rawValue(provider).toStdString();
        EXPECT_FALSE(dot->showsRing());
    }
    for (const AIProvider provider : {AIProvider::lmStudio, AIProvider::ollama, AIProvider::hermes}) {
        EXPECT_EQ(picker.chip(provider)->indicator()->accessibleName(), "Not Configured");
        EXPECT_FALSE(picker.chip(provider)->indicator()->showsRing());
    }
    EXPECT_TRUE(picker.chip(AIProvider::fernquill)->isSelected());
    EXPECT_EQ(std::count_if(picker.chips().begin(), picker.chips().end(), [](auto* c) { return c->isSelected(); }), 1);
}

TEST_F(AIProviderPickerTest, ATapSelectsTheProviderAndATapOnTheSelectedOneChangesNothing) {
    AIChatModel chat(test::offlineChat());
    AIProviderPicker picker(chat);
    // 300 is too narrow for twelve chips, so the row has to scroll.
    picker.resize(300, picker.sizeHint().height());
    picker.show();

    QTest::mouseClick(picker.chip(AIProvider::ollama), Qt::LeftButton);
    EXPECT_EQ(chat.selectedProvider(), AIProvider::ollama);
    EXPECT_EQ(SettingsKeys::aiProvider.stored(), QString("Ollama"));
    EXPECT_TRUE(picker.chip(AIProvider::ollama)->isSelected());
    EXPECT_FALSE(picker.chip(AIProvider::fernquill)->isSelected());
    // Out of a 300-point row, the chosen chip is scrolled into view.
    EXPECT_GT(picker.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(picker.horizontalScrollBar()->value(), 0);

    // The draft and the statuses serve as witnesses: if the second tap ran the selection again and
    // reset either of them, the comparison would fail.
    chat.setApiKeyDraft("typed");
    const AIChatModel::ProviderStatuses statuses = chat.providerStatuses();
    QTest::mouseClick(picker.chip(AIProvider::ollama), Qt::LeftButton);
    EXPECT_EQ(chat.apiKeyDraft(), "typed");
    EXPECT_EQ(chat.providerStatuses(), statuses);
}

TEST_F(AIProviderPickerTest, TheSelectedChipWearsTheAccentOfTheMoment) {
    AIChatModel chat(test::offlineChat());
    AIProviderPicker picker(chat);
    const ProviderChip* selected = picker.chip(AIProvider::fernquill);
    const ProviderChip* other = picker.chip(AIProvider::gemini);
    // Two presets, because a chip with a fixed colour could match one of them by chance but not
    // both. The picker is not rebuilt between them.
    for (const AccentPreset preset : {AccentPreset::orange, AccentPreset::purple}) {
        UICustomizationStore::shared().setAccentPreset(preset);
        const QColor accent = color(preset);
        EXPECT_TRUE(test::near(selected->titleColor(), accent, 2));
        // The fill is the accent at 12 percent opacity, so opacity and colour are checked
        // separately.
        EXPECT_NEAR(selected->fillColor().alphaF(), 0.12, 0.01);
        EXPECT_TRUE(test::near(selected->fillColor(), accent, 2));
        EXPECT_FALSE(test::near(other->titleColor(), accent, 2));
        EXPECT_EQ(other->fillColor().alpha(), 0);
    }
}

}  // namespace
}  // namespace vantle
