/*
 * Parses the JSON that ChatRequestBody writes with Qt's own parser, so a wrong escape or a broken
 * structure shows up as a parse error or a changed text. One test sends the same turns through
 * both shapes; the other covers UTF-16 that has no UTF-8 form.
 */
#include "chat/chat_request_body.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Texts JSON must escape, or that UTF-8 spells in two, three or four bytes.
const QStringList kTexts{
    "",
    "plain",
    "a \"quote\" and a back\\slash / slash",
    QString("lines\n\r\t, controls \x01\x1f and \b\f") + QChar(0) + " nul",
    "del \x7f, é ü ß",
    QString::fromUtf8("漢字 and \u2028"),
    QString::fromUtf8("\U0001F600 face"),
};

TEST(ChatRequestBodyTest, EveryTurnReadsBackAsWrittenInEitherShape) {
    QList<ChatMessage> turns;
    // Even turns are user and odd ones model, so both the renamed and the untouched role occur.
    for (qsizetype i = 0; i < kTexts.size(); ++i) turns.append({.role = i % 2 ? "model" : "user", .text = kTexts[i]});
    using Shape = ChatRequestBody::Shape;
    for (const Shape shape : {Shape::content, Shape::geminiParts}) {
        const QByteArray body = ChatRequestBody::write({{"model", "m"}, {"stream", true}}, QLatin1StringView("turns"),
                                                       turns, "assistant", shape);
        QJsonParseError error;
        const QJsonObject read = QJsonDocument::fromJson(body, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << body.left(200).toStdString();
        EXPECT_EQ(read.value("model"), "m");
        EXPECT_EQ(read.value("stream"), true);
        const QJsonArray wire = read.value("turns").toArray();
        ASSERT_EQ(wire.size(), turns.size());
        for (qsizetype i = 0; i < turns.size(); ++i) {
            const QJsonObject turn = wire[i].toObject();
            // The fourth argument of write replaces the role model; user goes out unchanged.
            EXPECT_EQ(turn.value("role"), i % 2 ? "assistant" : "user");
            const QJsonValue text = shape == Shape::content ? turn.value("content")
                                                            : turn.value("parts")[0].toObject().value("text");
            EXPECT_EQ(text.toString(), kTexts[i]) << i;
        }
    }
    // No head, no turns: still a whole object.
    EXPECT_EQ(ChatRequestBody::write({}, QLatin1StringView("turns"), {}, "assistant"), "{\"turns\":[]}");
}

TEST(ChatRequestBodyTest, ALoneSurrogateBecomesTheReplacementCharacter) {
    // 0xD83D is a high surrogate followed by b instead of a low one, and 0xDE00 is a low one with
    // no high before it.
    const QString cut = QString("a") + QChar(0xD83D) + "b" + QChar(0xDE00);
    const QByteArray written = ChatRequestBody::string(cut);
    // EF BF BD is U+FFFD in UTF-8. The literal is split before b because the hex escape would
    // otherwise take b as one more digit.
    EXPECT_EQ(written, "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"");
    EXPECT_EQ(QJsonDocument::fromJson("[" + written + "]").array().at(0).toString(),
              QString("a") + QChar(0xFFFD) + "b" + QChar(0xFFFD));
}

}  // namespace
}  // namespace vantle
