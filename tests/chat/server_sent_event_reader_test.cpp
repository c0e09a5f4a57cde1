/*
 * Runs event-stream bytes through ServerSentEventReader and checks both the data payloads that
 * come out and what ChatReplyDecoder::streamEvent makes of them. The helpers form a chain:
 * eventsOf turns pieces of a stream into payloads, and contentsOf turns payloads into text pieces
 * and an end flag. The first test varies where a fixture stream is cut, the second checks framing
 * with short literal streams, and the third checks the decoding of single payloads and of a stream
 * that fails partway.
 */
#include "chat/server_sent_event_reader.h"

#include "chat/chat_reply_decoder.h"
#include "chat_fixtures.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using Kind = ChatReplyDecoder::StreamEvent::Kind;

// Each element of `pieces` becomes one feed call, so the list decides where the stream is cut. The
// final finish delivers what is still pending: "data: tail", with no line end, still yields
// "tail".
QList<QByteArray> eventsOf(const QList<QByteArray>& pieces) {
    ServerSentEventReader reader;
    QList<QByteArray> events;
    const auto take = [&events](const QByteArray& data) { events.append(data); };
    for (const QByteArray& piece : pieces) reader.feed(piece, take);
    reader.finish(take);
    return events;
}

// The stream's text pieces as the chat would show them, and whether it ended.
QStringList contentsOf(const QList<QByteArray>& events, bool* ended) {
    QStringList contents;
    *ended = false;
    for (const QByteArray& data : events) {
        const ChatReplyDecoder::StreamEvent event = ChatReplyDecoder::streamEvent(data);
        // Errors and empty events are skipped here, so a caller that cares about an error must
        // decode that payload itself. The loop runs on past the end mark, so text after it would
        // show up in the result.
        if (event.kind == Kind::content) contents.append(event.text);
        if (event.kind == Kind::done) *ended = true;
    }
    return contents;
}

TEST(ServerSentEventReaderTest, ReadsTheSameRepliesWhereverTheStreamIsCut) {
    // Comparing lists checks the piece boundaries and outer spaces too. The characters take two,
    // three and four bytes, so cuts fall inside each length.
    const QStringList expected{QString::fromUtf8(" Caf\xC3\xA9"),
                               QString::fromUtf8(" \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC"),
                               QString::fromUtf8(" \xF0\x9F\x99\x82 ok ")};
    const QByteArray stream = test::chatFixture("openai-stream.sse");
    ASSERT_FALSE(stream.isEmpty());
    for (const QByteArray& lineEnd : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        QByteArray text = stream;
        // This relies on bare LF in the fixture: a CRLF there would become CR CR LF in the second
        // pass, which adds a blank line.
        text.replace("\n", lineEnd);
        bool ended = false;
        EXPECT_EQ(contentsOf(eventsOf({text}), &ended), expected) << lineEnd.toHex().constData();
        EXPECT_TRUE(ended);
        // In two pieces at every byte: inside a line, between CR and LF,
        // inside a character of several bytes.
        for (qsizetype cut = 1; cut < text.size(); ++cut) {
            EXPECT_EQ(contentsOf(eventsOf({text.left(cut), text.mid(cut)}), &ended), expected)
                << "cut at " << cut << " of " << lineEnd.toHex().constData();
        }
        QList<QByteArray> bytes;
        for (const char c : text) bytes.append(QByteArray(1, c));
        EXPECT_EQ(contentsOf(eventsOf(bytes), &ended), expected) << "a byte at a time";
    }
}

TEST(ServerSentEventReaderTest, FollowsTheEventStreamRules) {
    // Only one space after the colon is dropped, so two leave " x". A byte order mark is skipped
    // only at the start of the stream; later it becomes part of the field name, and that "data: b"
    // gives no event.
    const struct {
        const char* stream;
        QList<QByteArray> events;
    } cases[] = {
        {"data:x\n\n", {"x"}},
        {"data: x\n\n", {"x"}},
        {"data:  x\n\n", {" x"}},
        {": keep-alive\n\n:another\n\n", {}},
        {"data: a\ndata: b\n\n", {"a\nb"}},
        {"event: ping\nid: 3\nretry: 10\n\n", {}},
        {"data\n\n", {""}},
        {"\xEF\xBB\xBF"
         "data: a\n\n",
         {"a"}},
        {"data: a\n\n\xEF\xBB\xBF"
         "data: b\n\n",
         {"a"}},
        {"data: a\r\n\r\ndata: b\r\r", {"a", "b"}},
        {"data: last\n", {"last"}},
        {"data: tail", {"tail"}},
        {"\n\n\n", {}},
        {"dat: a\n\nDATA: b\n\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(eventsOf({c.stream}), c.events) << c.stream;
}

TEST(ServerSentEventReaderTest, ReadsEachEventsContentEndOrError) {
    // Malformed or oddly shaped payloads decode to nothing, not to an error. The end mark must
    // match exactly, so a leading space spoils it.
    const struct {
        QByteArray data;
        Kind kind;
        QString text;
        // Stays 0 unless the error carries a number: 429 comes through, "server_error" does not.
        int code;
    } cases[] = {
        {"[DONE]", Kind::done, {}, 0},
        {R"({"choices":[{"delta":{"role":"assistant"}}]})", Kind::nothing, {}, 0},
        {R"({"choices":[{"delta":{"content":""}}]})", Kind::nothing, {}, 0},
        {R"({"choices":[{"delta":{"content":" hi"}}]})", Kind::content, " hi", 0},
        {R"({"choices":[{"delta":{"content":5}}]})", Kind::nothing, {}, 0},
        {R"({"choices":[]})", Kind::nothing, {}, 0},
        {R"({"choices":{"delta":{"content":"x"}}})", Kind::nothing, {}, 0},
        {R"({"error":{"message":"Rate limited","code":429}})", Kind::error, "Rate limited", 429},
        {R"({"error":{"message":"Overloaded","code":"server_error"}})", Kind::error, "Overloaded", 0},
        {R"({"error":"boom"})", Kind::error, "boom", 0},
        {R"({"error":{}})", Kind::error, "The provider reported an error in its reply.", 0},
        {"not json", Kind::nothing, {}, 0},
        {"[1,2]", Kind::nothing, {}, 0},
        {" [DONE]", Kind::nothing, {}, 0},
    };
    for (const auto& c : cases) {
        const ChatReplyDecoder::StreamEvent event = ChatReplyDecoder::streamEvent(c.data);
        EXPECT_EQ(event.kind, c.kind) << c.data.constData();
        EXPECT_EQ(event.text, c.text) << c.data.constData();
        EXPECT_EQ(event.code, c.code) << c.data.constData();
    }
    bool ended = false;
    const QList<QByteArray> failing = eventsOf({test::chatFixture("stream-error.sse")});
    // Must stop the test on a mismatch, since failing[1] is read next.
    ASSERT_EQ(failing.size(), 2);
    EXPECT_EQ(ChatReplyDecoder::streamEvent(failing[1]).kind, Kind::error);
    // Text received before the error is kept.
    EXPECT_EQ(contentsOf(failing, &ended), QStringList{"Partial"});
}

}  // namespace
}  // namespace vantle
