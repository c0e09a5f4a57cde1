/*
 * Checks the two ways a session is made: from a service's reply, where an odd or missing lifetime
 * falls back to an hour, and from stored text, where a member of the wrong type rejects the whole.
 * Sessions taken from a reply are also encoded and decoded again, which ties the two paths
 * together. The present time is passed in as a fixed number, so the expected expiries are exact.
 */
#include "chat/fq_ai_auth_session.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

// Malformed text gives an empty object rather than a failure, so a typo in a row reads like a
// reply without members.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

constexpr qint64 kNow = 1'800'000'000;

TEST(FQAIAuthSessionTest, AReplyBecomesASessionWithItsExpiry) {
    const struct {
        const char* reply;
        std::optional<qint64> expiresAt;  // none: no session
        // Rows that leave this out expect no address, among them the one whose email is the number
        // 7: a wrong type there costs the address, not the session.
        std::optional<QString> email = std::nullopt;
    } cases[] = {
        {R"({"access_token":"a","refresh_token":"r","user":{"id":"u","email":"e@x"}})", kNow + 3600, "e@x"},
        {R"({"access_token":"a","refresh_token":"r","expires_in":120,"user":{"id":"u"}})", kNow + 120},
        {R"({"access_token":"a","refresh_token":"r","expires_in":1.5,"user":{"id":"u","email":7}})", kNow + 3600},
        {R"({"access_token":"a","refresh_token":"r","expires_in":"60","user":{"id":"u"}})", kNow + 3600},
        // A named expiry wins, in the past too.
        {R"({"access_token":"a","refresh_token":"r","expires_in":120,"expires_at":1000,"user":{"id":"u"}})", 1000},
        {R"({"access_token":"a","refresh_token":"r","expires_at":9007199254740993,"user":{"id":"u"}})",
         9007199254740993},
        {R"({"access_token":"a","refresh_token":"r","expires_in":9223372036854775807,"user":{"id":"u"}})",
         std::numeric_limits<qint64>::max()},
        {R"({"refresh_token":"r","user":{"id":"u"}})", std::nullopt},
        {R"({"access_token":1,"refresh_token":"r","user":{"id":"u"}})", std::nullopt},
        {R"({"access_token":"a","refresh_token":"r","user":{"email":"e@x"}})", std::nullopt},
        {R"({"access_token":"a","refresh_token":"r","user":"u"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const std::optional<FQAIAuthSession> session = FQAIAuthSession::fromReply(object(c.reply), kNow);
        ASSERT_EQ(session.has_value(), c.expiresAt.has_value());
        if (!session) continue;
        // An expires_in of 120 gives 1'800'000'120, while 1.5 and "60" are no whole numbers and
        // give 1'800'003'600. The largest qint64 added to kNow would overflow, so the sum stops at
        // the maximum. 9007199254740993 is 2^53 + 1, which a double cannot hold, so the value has
        // to be read as an integer.
        EXPECT_EQ(session->expiresAt, *c.expiresAt);
        EXPECT_EQ(session->user.email, c.email);
        EXPECT_EQ(FQAIAuthSession::decode(session->encode()), session);
    }
}

TEST(FQAIAuthSessionTest, AStoredSessionNeedsEveryMemberWithItsType) {
    const struct {
        const char* stored;
        bool reads;
    } cases[] = {
        {R"({"access_token":"a","refresh_token":"r","expires_at":5,"user":{"id":"u"}})", true},
        {R"({"access_token":"a","refresh_token":"r","expires_at":5,"user":{"id":"u","email":null}})", true},
        {R"({"access_token":"a","refresh_token":"r","expires_at":5.5,"user":{"id":"u"}})", false},
        {R"({"access_token":"a","refresh_token":"r","expires_at":"5","user":{"id":"u"}})", false},
        {R"({"access_token":"a","refresh_token":"r","expires_at":1e300,"user":{"id":"u"}})", false},
        {R"({"access_token":"a","expires_at":5,"user":{"id":"u"}})", false},
        {R"({"access_token":"a","refresh_token":"r","expires_at":5,"user":{"id":"u","email":["e"]}})", false},
        {R"({"access_token":"a","refresh_token":"r","expires_at":5})", false},
        {R"([])", false},
        {"", false},
    };
    // Stricter than a reply: an expiry of 5.5 or "5" rejects the text instead of falling back, and
    // so does an email that is neither a string nor null.
    for (const auto& c : cases) EXPECT_EQ(FQAIAuthSession::decode(c.stored).has_value(), c.reads) << c.stored;
    // No e-mail: the key is left out, not written as null.
    const FQAIAuthSession session{"a", "r", 5, {"u", std::nullopt}};
    // The text is compared whole, so the alphabetical order of the keys and the lack of spaces
    // count too.
    EXPECT_EQ(session.encode(), R"({"access_token":"a","expires_at":5,"refresh_token":"r","user":{"id":"u"}})");
}

}  // namespace
}  // namespace vantle
