/*
 * Drives the sign-in card with real key presses and mouse clicks, and checks both what the card
 * shows and what the account store holds. The fixture builds one path: a loopback service with one
 * known account, a store made by the bench, and a card on top of that store. Typed text goes from
 * the fields into the store's drafts, and a click on a button makes the store act. Where a request
 * goes out, the test spins the event loop until the store has settled before it reads the card
 * again.
 */
#include "chat_ui/fq_ai_sign_in_card.h"

#include "chat/hosted_test_bench.h"
#include "chat_ui/plate_field.h"
#include "support/shown_text.h"
#include "support/own_process.h"
#include "support/view_test_support.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/role_label.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// The card over an account store that reaches the hosted assistant on
// loopback, with the session in a keyring of its own.
class FQAISignInCardTest : public test::ViewTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        test::ViewTest::SetUp();
        // The keyring runs before the store is made, because the store keeps its session there.
        ASSERT_TRUE(bench.keyring.start());
        bench.service.addAccount("ada@example.com", "secret-1");
        store = bench.makeStore();
        card = std::make_unique<FQAISignInCard>(*store);
        card->resize(360, 400);
        card->show();
    }
    void TearDown() override {
        // The card was built on a reference to the store, so it goes while the store still exists.
        card.reset();
        store.reset();
        test::ViewTest::TearDown();
    }
    void type(PlateField* field, const QString& text) {
        // Clearing first makes a second call replace the text instead of adding to it. Key clicks
        // are used because QLineEdit emits textEdited for typed input but not for setText().
        field->edit()->clear();
        QTest::keyClicks(field->edit(), text);
    }
    // Visible to a person: shown, and not inside a hidden block.
    static bool showing(const QWidget* widget) { return widget->isVisible(); }

    test::HostedTestBench bench;
    std::unique_ptr<FQAIAuthStore> store;
    std::unique_ptr<FQAISignInCard> card;
};

TEST_F(FQAISignInCardTest, SignsInAndOutWithTheTypedAccount) {
    EXPECT_TRUE(showing(card->signedOutBlock()));
    EXPECT_FALSE(showing(card->signedInBlock()));
    EXPECT_FALSE(showing(card->errorLine()));
    EXPECT_FALSE(showing(card->statusLine()));
    EXPECT_EQ(card->passwordField()->edit()->echoMode(), QLineEdit::Password);

    // The blanks around the address stay in the draft and in the field, even after signing out,
    // while the account that comes back is named without them.
    type(card->emailField(), "  ada@example.com ");
    type(card->passwordField(), "secret-1");
    EXPECT_EQ(store->emailDraft(), "  ada@example.com ");
    EXPECT_EQ(store->passwordDraft(), "secret-1");
    QTest::mouseClick(card->signInButton(), Qt::LeftButton);
    // Waits for both conditions, since the checks below describe the card after the request has
    // ended, not halfway through it.
    ASSERT_TRUE(test::spinUntil([&] { return store->isSignedIn() && !store->busy(); }));
    EXPECT_TRUE(bench.service.problems().isEmpty()) << bench.service.problems().join('\n').toStdString();

    EXPECT_TRUE(showing(card->signedInBlock()));
    EXPECT_FALSE(showing(card->signedOutBlock()));
    EXPECT_EQ(card->signedInLine()->text(), "Signed in as ada@example.com");
    // Two separate labels with nearly the same words: the status line ends in a full stop, the
    // line in the signed-in block does not.
    EXPECT_EQ(card->statusLine()->text(), "Signed in as ada@example.com.");
    EXPECT_TRUE(showing(card->statusLine()));
    // A successful sign-in empties the password field. A refused one keeps it, as
    // AServersRefusalIsShownAsWritten checks.
    EXPECT_EQ(card->passwordField()->text(), "");

    QTest::mouseClick(card->signOutButton(), Qt::LeftButton);
    // There is no spinning here: signing out has to take effect within the click itself.
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_TRUE(showing(card->signedOutBlock()));
    EXPECT_EQ(card->statusLine()->text(), "Signed out.");
    EXPECT_FALSE(showing(card->errorLine()));
    EXPECT_EQ(card->emailField()->text(), "  ada@example.com ");
    EXPECT_EQ(card->passwordField()->text(), "");
}

TEST_F(FQAISignInCardTest, RefusesAShortPasswordWithoutAskingAndShowsBothLinesTogether) {
    // Signing out with nobody signed in still leaves the status "Signed out.", which gives the
    // later errors a status to stand beside.
    store->signOut();
    type(card->emailField(), "ada@example.com");
    // Five characters, one below the minimum of six.
    type(card->passwordField(), "12345");
    QTest::mouseClick(card->createAccountButton(), Qt::LeftButton);
    // Not being busy right after the click, together with the empty action list at the end, shows
    // that the refusal is made locally and no request goes out.
    EXPECT_FALSE(store->busy());
    EXPECT_EQ(card->signInButton()->text(), "Sign in");
    EXPECT_EQ(card->errorLine()->text(), "Email and password (min 6) required.");
    QTest::mouseClick(card->signInButton(), Qt::LeftButton);
    // The two buttons word the same refusal differently, so the second click must replace the
    // first error.
    EXPECT_EQ(card->errorLine()->text(), "Use the same email and password as fernquillAI (min 6 characters).");
    EXPECT_TRUE(showing(card->errorLine()));
    // The earlier status stays under the new error.
    EXPECT_EQ(card->statusLine()->text(), "Signed out.");
    EXPECT_TRUE(showing(card->statusLine()));
    EXPECT_TRUE(bench.service.actions().isEmpty());
}

TEST_F(FQAISignInCardTest, WhileARequestRunsBothButtonsRestAndTheFieldsStillType) {
    // The service holds its answer to this action until resume(), which keeps the store busy while
    // the test looks at the card.
    bench.service.heldActions = {"authSignIn"};
    type(card->emailField(), "ada@example.com");
    type(card->passwordField(), "secret-1");
    QTest::mouseClick(card->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(store->busy());
    EXPECT_EQ(card->signInButton()->text(), "Working\u2026");
    EXPECT_FALSE(card->signInButton()->isEnabled());
    EXPECT_FALSE(card->createAccountButton()->isEnabled());
    // A click on the disabled button must do nothing; the single "authSignIn" in the action list
    // below proves it.
    QTest::mouseClick(card->createAccountButton(), Qt::LeftButton);
    EXPECT_TRUE(card->emailField()->edit()->isEnabled());
    QTest::keyClicks(card->emailField()->edit(), "x");
    EXPECT_EQ(store->emailDraft(), "ada@example.comx");

    // Waits until the request has reached the service and is held there, so that resume() has
    // something to release.
    ASSERT_TRUE(test::spinUntil([&] { return bench.service.server().waiting() > 0; }));
    bench.service.server().resume();
    ASSERT_TRUE(bench.settled(*store));
    EXPECT_EQ(bench.service.actions(), QStringList({"authSignIn"}));
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_TRUE(showing(card->signedInBlock()));
}

TEST_F(FQAISignInCardTest, AServersRefusalIsShownAsWritten) {
    const QString refusal = "<b>Locked</b> <a href=\"https://example.invalid/reset\">reset it here</a>";
    // Whatever request arrives gets a 401 whose JSON error is the refusal text. The text is
    // captured by copy, so the handler does not depend on the local variable.
    bench.service.intercept =
        [refusal](const test::ProviderStandIn::Request&) -> std::optional<test::ProviderStandIn::Reply> {
        return test::ProviderStandIn::json(QJsonDocument(QJsonObject{{"error", refusal}}).toJson(), 401);
    };
    type(card->emailField(), "ada@example.com");
    type(card->passwordField(), "secret-1");
    QTest::mouseClick(card->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(bench.settled(*store));
    EXPECT_EQ(store->formError(), refusal);
    // QLabel::text() returns the raw string even when the label renders it as rich text, so the
    // comparison goes through shownText() instead.
    EXPECT_EQ(test::shownText(card->errorLine()), refusal);
    EXPECT_FALSE(card->errorLine()->openExternalLinks());
    EXPECT_TRUE(card->signInButton()->isEnabled());
    EXPECT_EQ(card->passwordField()->text(), "secret-1");
}

TEST_F(FQAISignInCardTest, TheAccountsAddressIsShownAsWritten) {
    const QString address = "<i>ada</i>@example.com";
    bench.service.addAccount(address, "secret-1");
    // Signs in through the bench rather than the form, since only the resulting lines matter here.
    ASSERT_TRUE(bench.signIn(*store, address, "secret-1"));
    EXPECT_EQ(test::shownText(card->signedInLine()), "Signed in as " + address);
    EXPECT_EQ(test::shownText(card->statusLine()), "Signed in as " + address + ".");
}

TEST_F(FQAISignInCardTest, HidingTheCardForgetsTheTypedPasswordButNotTheAddress) {
    type(card->emailField(), "ada@example.com");
    type(card->passwordField(), "secret-1");
    // Hiding empties the store's draft at once, and the field shows the empty draft when the card
    // returns.
    card->hide();
    EXPECT_EQ(store->passwordDraft(), "");
    EXPECT_EQ(store->emailDraft(), "ada@example.com");
    card->show();
    EXPECT_EQ(card->passwordField()->text(), "");
    EXPECT_EQ(card->emailField()->text(), "ada@example.com");
}

}  // namespace
}  // namespace vantle
