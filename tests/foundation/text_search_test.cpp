#include "foundation/text_search.h"

#include "support/desktop_locale.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Under a Turkish desktop, whichever i the keyboard gave: Qt's lower case
// leaves "İ" an i with a combining dot, which no name contains.
TEST(TextSearch, FindsANameWhateverTheLetterCaseOfEitherSide) {
    const test::DesktopLocale turkish(QStringLiteral("tr_TR"));
    const struct {
        const char* query;
        const char* text;
        bool found;
    } cases[] = {
        {"İNTER", "Inter", true},
        {"INTER", "Inter", true},
        {"inter", "Inter", true},
        {"ınter", "Inter", true},
        {"inter", "İnternet Radyosu", true},
        {"IZMIR", "İzmir Rehberi", true},
        {"ılık", "ILIK", true},
        {"STRASSE", "Straße Planer", true},
        {"straße", "STRASSE", true},
        {"STRAẞE", "strasse", true},
        {"ΣΟΦΙΑ", "σοφια", true},
        {"Cafe\u0301", "Café", true},  // decomposed meets composed
        {"  gpt \n", "openai/GPT-4o", true},
        {"", "anything", true},
        {" \n", "anything", true},
        {"internet", "Inter", false},
        {"cafe", "Café", false},  // the accent is a letter of its own
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextSearch(QString::fromUtf8(c.query)).matches(QString::fromUtf8(c.text)), c.found)
            << c.query << " in " << c.text;
    }
}

}  // namespace
}  // namespace vantle
