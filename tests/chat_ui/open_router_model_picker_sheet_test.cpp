/*
 * Tests the OpenRouter model sheet and the presenter that opens and closes it. The sheet shows the
 * chat model's list, which joins the built-in models with those from a loopback service, and
 * writes the search text and the chosen model back to the chat model. Closing goes through a flag
 * on the chat model: the sheet lowers it, and the presenter creates or drops the sheet as the flag
 * and the host's visibility change. A test sets the service's list before the sheet is shown,
 * because showing it leads to the first load.
 */
#include "chat_ui/open_router_model_picker_sheet.h"

#include "chat/ai_chat_model.h"
#include "chat/open_router_chat_models.h"
#include "chat/provider_test_bench.h"
#include "chat_ui/open_router_model_picker_presenter.h"
#include "support/own_process.h"
#include "support/view_test_support.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/pressable_view.h"
#include "ui_kit/sheet_overlay.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// The sheet over a chat model whose OpenRouter list comes from a loopback
// stand-in, held until the test lets it answer.
class OpenRouterModelPickerSheetTest : public test::ViewTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        test::ViewTest::SetUp();
        ASSERT_TRUE(bench.keyring.start());
        // The handler reads list and hold anew for each request, so a test can change them between
        // two loads.
        bench.cloud.setHandler([this](const test::ProviderStandIn::Request&) {
            test::ProviderStandIn::Reply reply = test::ProviderStandIn::json(list);
            // With hold set, the answer waits until the test calls bench.cloud.resume().
            if (hold) reply.waitBefore = {0};
            return reply;
        });
        chat = std::make_unique<AIChatModel>(bench.network());
    }
    void TearDown() override {
        chat.reset();
        test::ViewTest::TearDown();
    }
    // The sheet on screen, its first load answered.
    std::unique_ptr<OpenRouterModelPickerSheet> shownSheet() {
        auto sheet = std::make_unique<OpenRouterModelPickerSheet>(*chat);
        sheet->resize(sheet->sizeHint());
        sheet->show();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(test::spinUntil([&] { return !chat->openRouterModelsLoading(); }));
        return sheet;
    }
    QStringList rowIds(const OpenRouterModelPickerSheet& sheet) const {
        QStringList ids;
        for (int row = 0; row < sheet.list()->count(); ++row) {
            // The id is read from its own role, since the row's text can be a display name:
            // "plain/one" is shown as "<b>Bold</b> One".
            ids << sheet.list()->item(row)->data(OpenRouterModelPickerSheet::kIdRole).toString();
        }
        return ids;
    }

    test::ProviderTestBench bench;
    // By default the service answers with no models, so the list keeps just the built-in ones.
    QByteArray list = R"({"data":[]})";
    bool hold = false;
    std::unique_ptr<AIChatModel> chat;
};

TEST_F(OpenRouterModelPickerSheetTest, ListsTheBuiltInModelsUntilTheServiceAnswers) {
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet->showsList());
    EXPECT_EQ(sheet->countLabel()->text(), "9 models");
    EXPECT_TRUE(sheet->countLabel()->isVisible());
    EXPECT_FALSE(sheet->spinner()->isVisible());
    QStringList builtIn;
    for (const OpenRouterModelChoice& choice : OpenRouterChatModels::builtInChoices()) builtIn << choice.id;
    EXPECT_EQ(rowIds(*sheet), builtIn);
    EXPECT_EQ(sheet->list()->item(1)->text(), "openai/gpt-4o-mini");
}

TEST_F(OpenRouterModelPickerSheetTest, SearchNarrowsTheRowsButNotTheCount) {
    list = R"({"data":[{"id":"acme/Tiny-4o","name":"Acme Tiny"},{"id":"zeta/big","name":"Zeta BIG 4O"},
                      {"id":"plain/one","name":"<b>Bold</b> One"}]})";
    auto sheet = shownSheet();
    // Nine built-in models and the three from the service, none of which has a built-in id.
    ASSERT_EQ(chat->openRouterModels().size(), 12);
    EXPECT_FALSE(sheet->clearSearchButton()->isVisible());

    QTest::keyClicks(sheet->searchField(), "4O");
    EXPECT_EQ(chat->openRouterModelSearch(), "4O");
    // The search ignores case and looks at both id and name: "acme/Tiny-4o" matches by its id,
    // "zeta/big" only by its name "Zeta BIG 4O". Built-in models stay ahead of the service's.
    EXPECT_EQ(rowIds(*sheet), QStringList({"openai/gpt-4o-mini", "openai/gpt-4o", "acme/Tiny-4o", "zeta/big"}));
    EXPECT_EQ(sheet->countLabel()->text(), "12 models");
    EXPECT_TRUE(sheet->clearSearchButton()->isVisible());

    sheet->searchField()->clear();
    QTest::keyClicks(sheet->searchField(), "bold");
    ASSERT_EQ(rowIds(*sheet), QStringList({"plain/one"}));
    // The service's name is the row's text as written.
    EXPECT_EQ(sheet->list()->item(0)->text(), "<b>Bold</b> One");

    sheet->searchField()->clear();
    // Three blanks filter nothing, so all 12 rows remain, yet the field is not empty and so the
    // clear button shows.
    QTest::keyClicks(sheet->searchField(), "   ");
    EXPECT_TRUE(sheet->clearSearchButton()->isVisible());
    EXPECT_EQ(sheet->list()->count(), 12);

    QTest::mouseClick(sheet->clearSearchButton(), Qt::LeftButton);
    EXPECT_EQ(chat->openRouterModelSearch(), "");
    EXPECT_EQ(sheet->searchField()->text(), "");
    EXPECT_FALSE(sheet->clearSearchButton()->isVisible());
}

TEST_F(OpenRouterModelPickerSheetTest, AnEmptyResultSaysWhetherALoadRuns) {
    auto sheet = shownSheet();
    // This search matches nothing before, during or after the reload, so the wording of the empty
    // label depends on the loading state alone.
    QTest::keyClicks(sheet->searchField(), "no-such-model");
    EXPECT_FALSE(sheet->showsList());
    EXPECT_EQ(sheet->emptyLabel()->text(), "No models match your search.");

    // Has to be set before the click, because the handler reads it when the request arrives.
    hold = true;
    QTest::mouseClick(sheet->refreshButton(), Qt::LeftButton);
    EXPECT_TRUE(chat->openRouterModelsLoading());
    EXPECT_EQ(sheet->emptyLabel()->text(), "Loading models from OpenRouter\u2026");
    EXPECT_TRUE(sheet->spinner()->isVisible());
    EXPECT_FALSE(sheet->countLabel()->isVisible());
    // resume() can only release a request that is already held, so the test waits for it to
    // arrive.
    ASSERT_TRUE(test::spinUntil([&] { return bench.cloud.waiting() > 0; }));
    bench.cloud.resume();
    ASSERT_TRUE(test::spinUntil([&] { return !chat->openRouterModelsLoading(); }));
    EXPECT_EQ(sheet->emptyLabel()->text(), "No models match your search.");
}

TEST_F(OpenRouterModelPickerSheetTest, AClickMakesTheRowCurrentAndCloses) {
    // The current model is one that the list does not contain, so the click has a real change to
    // make.
    chat->setOpenRouterModel("custom/not-listed");
    chat->setShowOpenRouterModelPicker(true);
    auto sheet = shownSheet();
    // visualItemRect() is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list.
    const QRect row = sheet->list()->visualItemRect(sheet->list()->item(2));
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(chat->openRouterModel(), "openai/gpt-4o");
    EXPECT_FALSE(chat->showOpenRouterModelPicker());

    // The current model's row, clicked again: kept, and closed all the same.
    chat->setShowOpenRouterModelPicker(true);
    // The choice changes nothing this time, so closing must not depend on the model having
    // changed.
    sheet->choose(2);
    EXPECT_EQ(chat->openRouterModel(), "openai/gpt-4o");
    EXPECT_FALSE(chat->showOpenRouterModelPicker());

    chat->setShowOpenRouterModelPicker(true);
    QTest::keyClick(sheet->searchField(), Qt::Key_Return);
    EXPECT_FALSE(chat->showOpenRouterModelPicker());
}

TEST_F(OpenRouterModelPickerSheetTest, ThePresenterFollowsTheFlagWhileItsHostIsShown) {
    QWidget window;
    window.resize(700, 640);
    auto* host = new QWidget(&window);
    // Declared after the window and so destroyed before it, while the host still exists.
    OpenRouterModelPickerPresenter presenter(*chat, host);
    chat->setShowOpenRouterModelPicker(true);
    EXPECT_EQ(presenter.sheet(), nullptr);  // nothing on screen yet

    // The flag was raised while the host was hidden; showing the window is enough to open the
    // sheet.
    window.show();
    ASSERT_NE(presenter.sheet(), nullptr);
    EXPECT_TRUE(presenter.sheet()->isVisible());
    const QRect placed = presenter.sheet()->geometry();
    EXPECT_EQ(placed.width(), OpenRouterModelPickerSheet::kPreferredWidth);
    EXPECT_EQ(placed.height(), OpenRouterModelPickerSheet::kPreferredHeight);

    auto* overlay = qobject_cast<SheetOverlay*>(presenter.sheet()->parentWidget());
    ASSERT_NE(overlay, nullptr);
    // Escape goes to the overlay around the sheet and lowers the flag. The presenter drops the
    // sheet within the same call, so no spinning is needed.
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_FALSE(chat->showOpenRouterModelPicker());
    EXPECT_EQ(presenter.sheet(), nullptr);

    // Raised again after Escape, then lowered from outside: the presenter must follow the flag
    // whoever changes it.
    chat->setShowOpenRouterModelPicker(true);
    ASSERT_NE(presenter.sheet(), nullptr);
    chat->setShowOpenRouterModelPicker(false);
    EXPECT_EQ(presenter.sheet(), nullptr);
}

}  // namespace
}  // namespace vantle
