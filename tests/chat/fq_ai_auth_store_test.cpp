#include "chat/fq_ai_auth_store.h"

#include "chat/ai_keychain.h"
#include "chat/chat_http_transfer.h"
#include "chat/hosted_session_keychain.h"
#include "hosted_test_bench.h"
#include "platform/keychain.h"
#include "platform/user_defaults.h"
#include "support/defaults_sandbox.h"
#include "support/own_process.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using platform::Keychain;
using Reply = test::HostedAssistantStandIn::Reply;
using test::HostedTestBench;
using test::ProviderStandIn;

// What refreshIfNeeded hands out when it gives no token.
const std::optional<std::optional<QString>> kNoToken{std::in_place};

const QString kEmail = "ada@example.org";
// Spaces inside and around a password are the user's.
const QString kPassword = " correct horse ";

Keychain::Item storedItem() { return Keychain::read(AIKeychain::kKeychainService, HostedSessionKeychain::kAccount); }

// A missing item and one that does not decode both come back as none. Two empty values compare
// equal, so a comparison with the store's session proves something only once the store is known to
// be signed in.
std::optional<FQAIAuthSession> storedSession() {
    const Keychain::Item item = storedItem();
    if (item.status != Keychain::Status::Ok) return std::nullopt;
    return FQAIAuthSession::decode(item.data);
}

class FQAIAuthStoreTest : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
        // A fatal failure here keeps the test body from running, so no store is built without a
        // working keyring.
        ASSERT_TRUE(bench.keyring.start());
        bench.service.addAccount(kEmail, kPassword);
    }
    // Counts from the start of the test, sign-ins and earlier loop turns included; a test that
    // loops has to compare with a count taken before.
    int count(const QString& action) const { return static_cast<int>(bench.service.actions().count(action)); }
    HostedTestBench bench;
};

TEST_F(FQAIAuthStoreTest, SignInRefreshAndSignOutKeepTheSessionInTheKeyringOnly) {
    auto store = bench.makeStore();
    EXPECT_FALSE(store->isSignedIn());
    // The spaces and the line break around the address are dropped, as signedInEmail shows below,
    // while the password must arrive with its own spaces or the account would not match.
    ASSERT_TRUE(HostedTestBench::signIn(*store, "  " + kEmail + " \n", kPassword));
    EXPECT_EQ(store->statusMessage(), "Signed in as " + kEmail + ".");
    EXPECT_EQ(store->formError(), "");
    EXPECT_EQ(store->passwordDraft(), "");
    EXPECT_EQ(store->signedInEmail(), kEmail);
    EXPECT_EQ(storedSession(), store->session());
    EXPECT_FALSE(platform::UserDefaults::shared().contains(FQAIAuthStore::sessionKey));

    // A fresh token goes out as it is; a restart finds the session.
    const QString first = *store->accessToken();
    // The two layers of optional differ: kNoToken is an answer that holds no token, while an empty
    // outer value is no such answer. Comparing the whole value keeps the two apart.
    EXPECT_EQ(HostedTestBench::tokenFrom(*store), std::optional<std::optional<QString>>(std::in_place, first));
    EXPECT_EQ(count("authRefresh"), 0);
    EXPECT_EQ(bench.makeStore()->session(), store->session());

    // Due within the minute: refreshed, and the new session stored.
    bench.clockOffset = 3600 - 30;
    // The clock now stands 30 seconds short of the hour, inside the last minute, so this call has
    // to go to the service.
    const auto refreshed = HostedTestBench::tokenFrom(*store);
    ASSERT_TRUE(refreshed && *refreshed);
    EXPECT_NE(**refreshed, first);
    EXPECT_EQ(count("authRefresh"), 1);
    EXPECT_EQ(storedSession(), store->session());
    // The caller's token and the store's must be the same one, or a later request would still go
    // out with the token just replaced.
    EXPECT_EQ(store->accessToken(), **refreshed);

    store->signOut();
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_EQ(store->statusMessage(), "Signed out.");
    // The item has to be gone, not merely emptied or overwritten.
    EXPECT_EQ(storedItem().status, Keychain::Status::NotFound);
    EXPECT_EQ(HostedTestBench::tokenFrom(*store), kNoToken);
    // Signing out again still says so.
    store->signOut();
    EXPECT_EQ(store->statusMessage(), "Signed out.");
    EXPECT_EQ(bench.service.problems(), QStringList());
}

TEST_F(FQAIAuthStoreTest, SignUpCreatesTheAccountOrAsksToSignIn) {
    auto store = bench.makeStore();
    store->setEmailDraft("grace@example.org");
    store->setPasswordDraft("hopper!");
    store->signUp();
    ASSERT_TRUE(HostedTestBench::settled(*store));
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_EQ(store->statusMessage(), "Account created.");
    EXPECT_EQ(store->passwordDraft(), "");

    store->signOut();
    // From here the service creates the account but returns no session, so the user has to sign in
    // as a second step.
    bench.service.signUpGivesSession = false;
    store->setEmailDraft("linus@example.org");
    store->setPasswordDraft("penguin");
    store->signUp();
    ASSERT_TRUE(HostedTestBench::settled(*store));
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_EQ(store->statusMessage(), "Account created. Sign in.");
    // Kept, unlike after a sign-up that signs in, so that the user can go on to sign in without
    // typing it again.
    EXPECT_EQ(store->passwordDraft(), "penguin");
    EXPECT_EQ(store->formError(), "");

    // Taken already.
    store->signUp();
    // The drafts are still those of the account just made, which is why the same call now meets an
    // address already taken.
    ASSERT_TRUE(HostedTestBench::settled(*store));
    EXPECT_EQ(store->formError(), "User already registered");
    EXPECT_EQ(bench.service.problems(), QStringList());
}

TEST_F(FQAIAuthStoreTest, TheServicesAddressIsCutToBeRead) {
    const QString email = QString(10'000, 'a') + "@example.org";
    bench.service.intercept = [&email](const ProviderStandIn::Request&) {
        return std::optional(ProviderStandIn::json(
            R"({"access_token":"a","refresh_token":"r","user":{"id":"u","email":")" + email.toUtf8() + R"("}})"));
    };
    auto store = bench.makeStore();
    ASSERT_TRUE(HostedTestBench::signIn(*store, kEmail, kPassword));
    // 299 letters and the ellipsis make 300 characters out of an address of 10'012.
    EXPECT_EQ(store->signedInEmail(), QString(299, 'a') + "\u2026");
    // The limit holds for the whole message: "Signed in as " takes 13 characters, 286 letters
    // follow and the ellipsis is the 300th, so the closing full stop is cut off too.
    EXPECT_EQ(store->statusMessage(), "Signed in as " + QString(286, 'a') + "\u2026");
}

// What the card shows when the drafts are refused here or the service says no.
TEST_F(FQAIAuthStoreTest, RejectionsAndOddRepliesLandInTheForm) {
    Reply silent;
    silent.answers = false;
    Reply cut = ProviderStandIn::json(R"({"access_token":)");
    cut.end = Reply::End::cut;
    const struct {
        const char* name;
        bool signUp;
        QString email;
        QString password;
        std::optional<Reply> reply;  // none: the service answers as itself
        // A null string, as in the "cut" row, asks for some text without saying which. An empty
        // but non-null one, as in "empty error text", asks for exactly no text.
        QString formError;
        // 0 marks drafts refused before anything is sent: an address without @, or a password of 5
        // characters where 6 are needed.
        int requests;
    } cases[] = {
        {"no @",
         false,
         "ada.example.org",
         kPassword,
         {},
         "Use the same email and password as fernquillAI (min 6 characters).",
         0},
        {"short password",
         false,
         kEmail,
         "12345",
         {},
         "Use the same email and password as fernquillAI (min 6 characters).",
         0},
        {"sign-up, short password", true, kEmail, "12345", {}, "Email and password (min 6) required.", 0},
        {"wrong password", false, kEmail, "wrong password", {}, "Invalid login credentials", 1},
        {"500 not JSON", false, kEmail, kPassword, ProviderStandIn::html("<h1>oops</h1>", 500), "Sign-in failed.", 1},
        {"empty error text", false, kEmail, kPassword, ProviderStandIn::json(R"({"error":""})", 400), "", 1},
        {"error not a string", true, kEmail, kPassword, ProviderStandIn::json(R"({"error":{"m":1}})", 429),
         "Sign-in failed.", 1},
        {"200 without tokens", false, kEmail, kPassword, ProviderStandIn::json(R"({"user":{"id":"u"}})"),
         FQAIAuthStore::authenticationRequiredText(), 1},
        {"user id not a string", false, kEmail, kPassword,
         ProviderStandIn::json(R"({"access_token":"a","refresh_token":"r","user":{"id":7}})"),
         FQAIAuthStore::authenticationRequiredText(), 1},
        {"JSON array", false, kEmail, kPassword, ProviderStandIn::json("[1,2]"),
         FQAIAuthStore::authenticationRequiredText(), 1},
        {"sign-up error", true, "new@example.org", kPassword,
         ProviderStandIn::json(R"({"error":"Email rate limit exceeded"})"), "Email rate limit exceeded", 1},
        {"sign-up says nothing", true, "new@example.org", kPassword, ProviderStandIn::json("{}"),
         "Could not create account.", 1},
        // The service's words are cut to be read.
        {"long error", false, kEmail, kPassword,
         ProviderStandIn::json(R"({"error":")" + QByteArray(10'000, 'E') + R"("})", 400), QString(299, 'E') + "\u2026",
         1},
        {"silent", false, kEmail, kPassword, silent, "The request timed out.", 1},
        {"trickling", false, kEmail, kPassword, ProviderStandIn::trickle(50), ChatHttpTransfer::kOverdue, 1},
        {"cut", false, kEmail, kPassword, cut, QString(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = bench.service.actions().size();
        bench.service.intercept = [&c](const ProviderStandIn::Request&) { return c.reply; };
        FQAIAuthStore::Network network = bench.accountNetwork(1500);
        // The trickling row ends with kOverdue, so it waits out this deadline; three seconds keep
        // the table quick.
        network.http.deadlineMs = 3000;
        // A new store for each row, so that no draft, error or status message of the row before
        // can satisfy the checks.
        auto store = std::make_unique<FQAIAuthStore>(network);
        store->setEmailDraft(c.email);
        store->setPasswordDraft(c.password);
        c.signUp ? store->signUp() : store->signIn();
        ASSERT_TRUE(HostedTestBench::settled(*store));
        if (c.formError.isNull()) {
            EXPECT_FALSE(store->formError().isEmpty());
        } else {
            EXPECT_EQ(store->formError(), c.formError);
        }
        EXPECT_FALSE(store->isSignedIn());
        // A failed attempt keeps the password for another try; a sign-in that succeeds empties it.
        EXPECT_EQ(store->passwordDraft(), c.password);
        EXPECT_EQ(store->statusMessage(), "");
        EXPECT_EQ(bench.service.actions().size() - before, c.requests);
        EXPECT_EQ(storedItem().status, Keychain::Status::NotFound);
    }
    EXPECT_EQ(bench.service.problems(), QStringList());
}

// Refreshes run one at a time; only the server's refusal signs the user out.
TEST_F(FQAIAuthStoreTest, ARefreshIsSharedAndOnlyARefusalSignsOut) {
    bench.service.lifetimeSeconds = 30;  // due at once
    auto store = bench.makeStore(1500);
    ASSERT_TRUE(HostedTestBench::signIn(*store, kEmail, kPassword));
    // A copy, because the refresh below replaces the session inside the store and the old token is
    // needed for comparison.
    const FQAIAuthSession signedIn = *store->session();

    // Three hosted requests at once: one refresh, one token for all.
    QList<std::optional<QString>> tokens;
    for (int i = 0; i < 3; ++i)
        store->refreshIfNeeded([&tokens](const std::optional<QString>& t) { tokens.append(t); });
    // The three calls were made without spinning in between, so the second and third came while
    // the first was still unanswered. Waiting for three answers also shows that none of the
    // callers is forgotten.
    ASSERT_TRUE(test::spinUntil([&tokens] { return tokens.size() == 3; }));
    ASSERT_TRUE(tokens[0]);
    EXPECT_NE(*tokens[0], signedIn.accessToken);
    EXPECT_EQ(tokens[1], tokens[0]);
    EXPECT_EQ(tokens[2], tokens[0]);
    EXPECT_EQ(store->accessToken(), tokens[0]);
    // A round trip after them, so that any refresh sent beside the first has arrived.
    ASSERT_TRUE(HostedTestBench::signIn(*store, kEmail, kPassword));
    EXPECT_EQ(count("authRefresh"), 1);
    const FQAIAuthSession current = *store->session();

    // The service out of reach, or failing: still signed in; the token goes
    // out while it lasts, and not after.
    Reply down = ProviderStandIn::json("");
    down.end = Reply::End::cut;
    // The last of these is a success status without tokens; it counts as trouble like the others,
    // not as a refusal.
    for (const Reply& trouble :
         {down, ProviderStandIn::html("<h1>Bad Gateway</h1>", 503), ProviderStandIn::json("{}")}) {
        bench.service.intercept = [trouble](const ProviderStandIn::Request&) { return std::optional(trouble); };
        // Set back on each turn, since the one before left it at 31. With at most 30 seconds left
        // the token is due, so a refresh is tried and fails, but the old token still holds and
        // goes out.
        bench.clockOffset = 0;
        EXPECT_EQ(HostedTestBench::tokenFrom(*store),
                  std::optional<std::optional<QString>>(std::in_place, current.accessToken));
        // One second past the lifetime of 30: the same failure now leaves no token to give, yet
        // the session stays, in memory and in the keyring, for a later try.
        bench.clockOffset = 31;
        EXPECT_EQ(HostedTestBench::tokenFrom(*store), kNoToken);
        EXPECT_EQ(store->session(), current);
        EXPECT_EQ(storedSession(), current);
    }
    Reply silent;
    silent.answers = false;
    bench.service.intercept = [silent](const ProviderStandIn::Request&) { return std::optional(silent); };
    // The clock is still 31 seconds ahead, so once the wait for the silent service ends there is
    // no valid token to fall back on.
    EXPECT_EQ(HostedTestBench::tokenFrom(*store), kNoToken);
    EXPECT_EQ(store->session(), current);

    // Refused: signed out without a word.
    bench.service.intercept = nullptr;
    bench.service.revokeSessions(kEmail);
    EXPECT_EQ(HostedTestBench::tokenFrom(*store), kNoToken);
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_EQ(storedItem().status, Keychain::Status::NotFound);
    EXPECT_EQ(store->statusMessage(), "Signed in as " + kEmail + ".");
    EXPECT_EQ(store->formError(), "");
    EXPECT_EQ(bench.service.problems(), QStringList());
}

TEST_F(FQAIAuthStoreTest, ATokenIsRefreshedFromAMinuteBeforeItsExpiry) {
    // The fraction puts the rows on either side of the limit: 61 leaves 60.75 seconds and needs no
    // refresh, 60 leaves 59.75 and does. The row with -5 has already expired.
    const double now = 1'800'000'000.25;
    for (const auto& [expiresIn, refreshes] : {std::pair{61, false}, {60, true}, {-5, true}}) {
        SCOPED_TRACE(expiresIn);
        const FQAIAuthSession session{
            "access-old", "refresh-old", static_cast<qint64>(now) + expiresIn, {"u", std::nullopt}};
        // Written before the store is built, which then has to find it in the keyring as after a
        // restart.
        ASSERT_FALSE(HostedSessionKeychain::save(session));
        FQAIAuthStore::Network network = bench.accountNetwork();
        // Replaces the bench's clock with one that stands still, or the time the test takes could
        // move a row across the limit.
        network.now = [now] { return now; };
        const int before = count("authRefresh");
        FQAIAuthStore store(network);
        // The keyring read may end after the constructor returns, so the session is compared only
        // once it is done.
        ASSERT_TRUE(HostedTestBench::sessionRead(store));
        EXPECT_EQ(store.session(), session);
        // The stand-in does not know this refresh token: a refresh is refused.
        const auto token = HostedTestBench::tokenFrom(store);
        EXPECT_EQ(count("authRefresh") - before, refreshes ? 1 : 0);
        EXPECT_EQ(token, std::optional<std::optional<QString>>(
                             std::in_place, refreshes ? std::nullopt : std::optional<QString>("access-old")));
        // The refusal also ends the session, so the refreshed rows finish signed out; the next row
        // saves a new one.
        EXPECT_EQ(store.isSignedIn(), !refreshes);
    }
}

TEST_F(FQAIAuthStoreTest, ARefreshThatEndsAfterASignOutDoesNotSignBackIn) {
    bench.service.lifetimeSeconds = 30;
    auto store = bench.makeStore();
    ASSERT_TRUE(HostedTestBench::signIn(*store, kEmail, kPassword));
    // Holds the refresh back at the server until resume(), which leaves room to sign out in the
    // middle of it.
    bench.service.heldActions = {"authRefresh"};
    QList<std::optional<QString>> tokens;
    store->refreshIfNeeded([&tokens](const std::optional<QString>& t) { tokens.append(t); });
    // Without this wait the sign-out could come before the request has reached the service, and no
    // reply would be under way to arrive late.
    ASSERT_TRUE(test::spinUntil([this] { return bench.service.server().waiting() == 1; }));
    store->signOut();
    bench.service.server().resume();
    ASSERT_TRUE(test::spinUntil([&tokens] { return tokens.size() == 1; }));
    // The caller still gets its answer, just without a token; a callback dropped here would leave
    // a chat waiting for good.
    EXPECT_EQ(tokens.first(), std::nullopt);
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_EQ(storedItem().status, Keychain::Status::NotFound);
}

}  // namespace
}  // namespace vantle
