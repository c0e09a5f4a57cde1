/*
 * Tests how chat messages turn into JSON and back, and how numbers turn into text. The message
 * tests send lists through encodeList and decodeList and expect equal messages, or no list at all
 * once one element is malformed. The encoder's bytes are also held against those of Qt's own JSON
 * writer, so a history looks the same whichever of the two wrote it.
 */
#include "foundation/chat_message.h"
#include "foundation/number_text.h"

#include <QJsonDocument>
#include <QJsonObject>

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

// One bad element rejects the list, good neighbours included: a valid message followed by 3 fails.
// Types are strict too, so the number 0 does not pass for false.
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
    // The all-zero UUID is a valid id although it decodes to a null QUuid, so a null id alone
    // can't be the sign of a parse failure. The unknown key "extra" is ignored.
    const auto nil = ChatMessage::decodeList(
        R"([{"id":"00000000-0000-0000-0000-000000000000","role":"a","text":"","isError":true,"extra":1}])");
    ASSERT_TRUE(nil);
    EXPECT_TRUE(nil->first().id.isNull());
}

TEST(ChatMessageJson, OnlyAnInterruptedReplyCarriesItsMark) {
    ChatMessage cut{.role = "model", .text = "Half a rep", .interrupted = true};
    const ChatMessage whole{.role = "model", .text = "A reply"};
    const QByteArray data = ChatMessage::encodeList({cut, whole});
    // The key is written for true alone, so one of the two messages has it. A message without it
    // reads back as not interrupted.
    EXPECT_EQ(data.count("\"interrupted\""), 1);
    EXPECT_EQ(ChatMessage::decodeList(data), (QList<ChatMessage>{cut, whole}));
    EXPECT_FALSE(ChatMessage::decodeList(
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","role":"model","text":"","isError":false,"interrupted":1}])"));
}

// How histories were written before: Qt's compact writer, keys sorted.
QByteArray writtenByQt(const ChatMessage& message) {
    // QJsonObject sorts its keys, so the order here has no effect: the output runs id,
    // interrupted, isError, role, text.
    QJsonObject object{{"id", message.id.toString(QUuid::WithoutBraces).toUpper()},
                       {"role", message.role},
                       {"text", message.text},
                       {"isError", message.isError}};
    if (message.interrupted) object.insert("interrupted", true);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TEST(ChatMessageJson, WritesEveryTextByteForByteAsHistoriesWereWrittenBefore) {
    // What JSON escapes, what UTF-8 spells in two to four bytes, and
    // surrogates alone or out of order.
    const QString texts[] = {
        "",
        "a \"quote\", a back\\slash and a / slash",
        QString("\b\f\n\r\t \x01\x1f") + QChar(0) + "\x7f",
        QString::fromUtf8("é ü € 漢字 \u2028 \U0001F600"),
        QString("lone ") + QChar(0xD83D) + " and " + QChar(0xDE00) + " swapped " + QChar(0xDE00) + QChar(0xD83D),
        QString("ends high ") + QChar(0xD800),
        QString(QChar(0xFFFE)) + QChar(0xFFFF),
    };
    QList<ChatMessage> messages{{QUuid(), "model", "nil id", true, true}};
    // The index spreads the flags over the seven texts: isError falls on 0, 3 and 6, interrupted
    // on 1 and 5, neither on 2 and 4. The message above has both.
    for (int i = 0; i < int(std::size(texts)); ++i) {
        messages.append(
            {.role = i % 2 ? "model" : "user", .text = texts[i], .isError = i % 3 == 0, .interrupted = i % 4 == 1});
    }
    QList<QByteArray> before;
    for (const ChatMessage& message : messages) {
        before.append(writtenByQt(message));
        EXPECT_EQ(message.encode(), before.last()) << message.text.toStdString();
    }
    EXPECT_EQ(ChatMessage::encodeList(messages), '[' + before.join(',') + ']');
    // The second argument is the index of the first message written: 3 leaves out three of the
    // eight, and an index equal to the size gives an empty array.
    EXPECT_EQ(ChatMessage::encodeList(messages, 3), '[' + before.mid(3).join(',') + ']');
    EXPECT_EQ(ChatMessage::encodeList(messages, messages.size()), "[]");
    EXPECT_EQ(ChatMessage::decodeList(ChatMessage::encodeList(messages)), messages);
    // Room left behind it for a seal in place.
    const QByteArray roomy = ChatMessage::encodeList(messages, 0, 34);
    EXPECT_GE(roomy.capacity(), roomy.size() + 34);
}

TEST(NumberText, PrintfDigitsWithAPointAndDashesForNonNumbers) {
    EXPECT_EQ(NumberText::fixed(95.26, 1), "95.3");
    EXPECT_EQ(NumberText::fixed(92.5, 0), "92");  // ties to even, as printf
    EXPECT_EQ(NumberText::fixed(std::numeric_limits<double>::quiet_NaN(), 1), "—");
    // whole() cuts toward zero instead of rounding, and -0.5 gives no minus sign. 1e300 has 301
    // digits, more than a built-in integer can hold, so a cast to one would break it.
    EXPECT_EQ(NumberText::whole(80.9), "80");
    EXPECT_EQ(NumberText::whole(-0.5), "0");
    EXPECT_EQ(NumberText::whole(1e300).size(), 301);
    EXPECT_EQ(NumberText::whole(std::numeric_limits<double>::infinity()), "—");
}

}  // namespace
}  // namespace vantle
