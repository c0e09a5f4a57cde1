#include "foundation/chat_message.h"
#include "foundation/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

TEST(ChatMessageJson, RoundTripsWithTheUpperCaseIdAndEveryKey) {
    const QList<ChatMessage> history{{QUuid::createUuid(), "user", "is my temp ok?", false},
                                     {QUuid::createUuid(), "critical", "CRITICAL: …", true}};
    const QByteArray data = ChatMessage::encodeList(history);
    EXPECT_FALSE(data.contains('\n'));
    EXPECT_TRUE(data.contains(history[0].id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
    EXPECT_EQ(ChatMessage::decodeList(data), history);
}

TEST(ChatMessageJson, AMissingOrMistypedKeyFailsTheWholeHistory) {
    const QByteArray good =
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","role":"user","text":"hi","isError":false})";
    ASSERT_TRUE(ChatMessage::decodeList("[" + good + "]"));
    EXPECT_EQ(ChatMessage::decodeList("[" + good + "]")->first().id, QUuid("{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}"));
    const QByteArray cases[] = {
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","role":"user","text":"hi"}])",
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","role":"user","text":"hi","isError":0}])",
        R"([{"id":"not a uuid","role":"user","text":"hi","isError":false}])",
        "[" + good + ",3]",
        "{}",
        "not json",
    };
    for (const QByteArray& data : cases) EXPECT_FALSE(ChatMessage::decodeList(data)) << data.toStdString();
    const auto nil = ChatMessage::decodeList(
        R"([{"id":"00000000-0000-0000-0000-000000000000","role":"a","text":"","isError":true,"extra":1}])");
    ASSERT_TRUE(nil);
    EXPECT_TRUE(nil->first().id.isNull());
}

TEST(ChatMessageJson, OnlyAnInterruptedReplyCarriesItsMark) {
    ChatMessage cut{.role = "model", .text = "Half a rep", .interrupted = true};
    const ChatMessage whole{.role = "model", .text = "A reply"};
    const QByteArray data = ChatMessage::encodeList({cut, whole});
    EXPECT_EQ(data.count("\"interrupted\""), 1);
    EXPECT_EQ(ChatMessage::decodeList(data), (QList<ChatMessage>{cut, whole}));
    EXPECT_FALSE(ChatMessage::decodeList(
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","role":"model","text":"","isError":false,"interrupted":1}])"));
}

TEST(NumberText, PrintfDigitsWithAPointAndDashesForNonNumbers) {
    EXPECT_EQ(NumberText::fixed(95.26, 1), "95.3");
    EXPECT_EQ(NumberText::fixed(92.5, 0), "92");  // ties to even, as printf
    EXPECT_EQ(NumberText::fixed(std::numeric_limits<double>::quiet_NaN(), 1), "—");
    EXPECT_EQ(NumberText::whole(80.9), "80");
    EXPECT_EQ(NumberText::whole(-0.5), "0");
    EXPECT_EQ(NumberText::whole(1e300).size(), 301);
    EXPECT_EQ(NumberText::whole(std::numeric_limits<double>::infinity()), "—");
}

}  // namespace
}  // namespace vantle
