/*
 * Pins down how a pasted API key is cleaned and judged, and which provider failures count as key
 * problems. The tests are tables of inputs run through stateless helpers.
 */
#include "chat/ai_key_util.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(AIKeyUtil, NormalizesOnlySurroundingBlanksAndOneBearerPrefix) {
    // Blanks are trimmed, then one "bearer " in whatever case, then the blanks after it: "  Bearer
    // sk-1  \n" gives "sk-1". The prefix needs a space behind it, so "Bearer" alone and
    // "Bearer\tsk-1" stay whole.
    const struct {
        const char *pasted, *normalized;
    } cases[] = {
        {"  Bearer sk-1  \n", "sk-1"},    {"bEaReR  sk-1", "sk-1"}, {"Bearer", "Bearer"},
        {"Bearer\tsk-1", "Bearer\tsk-1"}, {"\"sk-1\"", "\"sk-1\""}, {" sk 1 ", "sk 1"},
        {"Token sk-1", "Token sk-1"},
    };
    for (const auto& test : cases) EXPECT_EQ(AIKeyUtil::normalize(test.pasted), test.normalized) << test.pasted;

    // The word "local" is present but no usable key. It is compared after normalizing and with its
    // case, so "bearer local" fails while "Local" passes.
    for (const char* unusable : {"", "   ", "local", " local\n", "bearer local"}) {
        EXPECT_FALSE(AIKeyUtil::hasUsableKey(unusable)) << unusable;
    }
    for (const char* usable : {"Local", "localhost", "sk-1"}) EXPECT_TRUE(AIKeyUtil::hasUsableKey(usable)) << usable;
    EXPECT_TRUE(AIKeyUtil::isPresent(" local "));
    EXPECT_FALSE(AIKeyUtil::isPresent(" \n"));
}

TEST(AIKeyUtil, FindsControlCharactersInsideAKey) {
    // Beyond ASCII controls this covers the invisible U+200B and U+2028. The NUL is added as a
    // QChar because a C string would end at it.
    for (const QString& bad :
         {QString("sk-1\nsk-2"), QString("sk\t1"), QString("sk\x7f"), QString::fromUtf8("sk\u200B1"),
          QString::fromUtf8("sk\u20281"), QString(QChar(0)) + "sk"}) {
        EXPECT_TRUE(AIKeyUtil::hasControlCharacters(bad)) << bad.toStdString();
    }
    EXPECT_FALSE(AIKeyUtil::hasControlCharacters(QString::fromUtf8("sk-proj_\u00E9 AZ09")));
}

TEST(AIKeyUtil, TellsKeyFailuresFromOtherFailures) {
    // 401 and 403 decide by themselves, whatever the text says; with other statuses the wording
    // decides, even with 200 or 0.
    const struct {
        const char* message;
        int status;
        bool isAuth;
    } cases[] = {
        {"", 401, true},
        {"rate limit", 403, true},
        {"Invalid API KEY given", 400, true},
        {"Unauthorized", 0, true},
        {"missing auth credentials", 200, true},
        {"Rate limit reached", 429, false},
        {"", 500, false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(AIKeyUtil::isAuthError(test.message, test.status), test.isAuth) << test.message;
}

}  // namespace
}  // namespace vantle
