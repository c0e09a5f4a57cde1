// An answer read off a plain connection in pieces, however the pieces fall.
#include "chat/http_response_decoder.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using DecoderState = HttpResponseDecoder::State;

// The decoder comes along so a test can still ask it for the status and headers. The body is kept
// apart because feed() adds to a buffer the caller owns.
struct Read {
    DecoderState state;
    QByteArray body;
    HttpResponseDecoder decoder;
};

// Fed in pieces of `piece` bytes, then closed if asked.
Read readInPieces(const QByteArray& wire, qsizetype piece, bool close) {
    Read read{DecoderState::Head, {}, {}};
    // The last piece may be short: 10 bytes in pieces of 3 end with one of 1, and sliced() must
    // not be asked for more. Feeding goes on after Done or Failed, so late bytes must change
    // neither the state nor the body.
    for (qsizetype at = 0; at < wire.size(); at += piece)
        read.decoder.feed(QByteArrayView(wire).sliced(at, std::min(piece, wire.size() - at)), read.body);
    if (close) read.decoder.close();
    read.state = read.decoder.state();
    return read;
}

TEST(HttpResponseDecoderTest, ReadsEachFramingTheSameHoweverThePiecesFall) {
    struct Case {
        const char* name;
        QByteArray wire;
        bool close;
        DecoderState state;
        QByteArray body;
    };
    // Ends without the blank line, so a case can add its own framing headers before closing the
    // head.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n";
    // Chunk sizes are hexadecimal: the A in the second case announces the 10 bytes of ",
    // world!!!". In the failing cases the body holds what was decoded before the fault, so a chunk
    // of size 2 carrying "abc" leaves "ab".
    const Case cases[] = {
        {"by length, bytes after it left alone", head + "Content-Length: 5\r\n\r\nhelloEXTRA", false, DecoderState::Done,
         "hello"},
        {"chunked, with an extension and a trailer",
         head + "Transfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\nA\r\n, world!!!\r\n0\r\nX-End: 1\r\n\r\n", false,
         DecoderState::Done, "hello, world!!!"},
        {"chunked beats a length",
         head + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n", false, DecoderState::Done,
         "abcd"},
        {"to the close", head + "\r\nall of it", true, DecoderState::Done, "all of it"},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + head + "Content-Length: 2\r\n\r\nok", false,
         DecoderState::Done, "ok"},
        {"no body for 204", "HTTP/1.1 204 No Content\r\n\r\n", false, DecoderState::Done, ""},
        {"a stream still under way", head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", false, DecoderState::Body,
         "abc"},
        {"closed before the length", head + "Content-Length: 9\r\n\r\nshort", true, DecoderState::Failed, "short"},
        {"closed inside a chunk", head + "Transfer-Encoding: chunked\r\n\r\n9\r\nshort", true, DecoderState::Failed, "short"},
        {"closed before a head", "HTTP/1.1 200", true, DecoderState::Failed, ""},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, DecoderState::Failed, ""},
        {"a bad length", head + "Content-Length: -1\r\n\r\n", false, DecoderState::Failed, ""},
        {"two lengths", head + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", false, DecoderState::Failed, ""},
        {"a bad chunk size", head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", false, DecoderState::Failed, ""},
        {"a chunk longer than it says", head + "Transfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", false, DecoderState::Failed,
         "ab"},
        {"a line of a head without a colon", head + "nonsense\r\n\r\n", false, DecoderState::Failed, ""},
    };
    for (const Case& c : cases) {
        // Single bytes split every CR LF and every size line, 3 puts the cuts elsewhere, and 1 <<
        // 20 is longer than any wire here, so it arrives in one piece.
        for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(1 << 20)}) {
            const Read read = readInPieces(c.wire, piece, c.close);
            EXPECT_EQ(read.state, c.state) << c.name << ", pieces of " << piece;
            EXPECT_EQ(read.body, c.body) << c.name << ", pieces of " << piece;
        }
    }
}

// Two heads in one wire: X-Early belongs to the interim answer and must not show among the final
// headers. The spaces around "gone" are not part of the value.
TEST(HttpResponseDecoderTest, KeepsTheStatusAndHeadersOfTheFinalAnswer) {
    const Read read = readInPieces(
        "HTTP/1.1 100 Continue\r\nX-Early: 1\r\n\r\nHTTP/1.0 404 Not Found\r\nContent-Length: 4\r\nX-Why:  gone \r\n\r\nnope",
        7, false);
    EXPECT_EQ(read.state, DecoderState::Done);
    EXPECT_EQ(read.decoder.status(), 404);
    EXPECT_EQ(read.decoder.reason(), "Not Found");
    EXPECT_EQ(read.decoder.contentLength(), 4);
    const QList<QPair<QByteArray, QByteArray>> expected = {{"Content-Length", "4"}, {"X-Why", "gone"}};
    EXPECT_EQ(read.decoder.headers(), expected);
}

TEST(HttpResponseDecoderTest, HoldsNoMoreThanItsBoundsOfAHeadOrAChunkLineThatNeverEnds) {
    const QByteArray endlessHead = "HTTP/1.1 200 OK\r\nX-Flood: " + QByteArray(HttpResponseDecoder::kMaxHeadBytes, 'x');
    // Zeros are valid hexadecimal digits, so nothing but the length of the line can refuse it.
    const QByteArray endlessSizeLine = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray(4096, '0');
    // A trailer line is 8 bytes, so kMaxHeadBytes / 8 + 1 of them pass the bound together though
    // each is short and well formed.
    const QByteArray endlessTrailer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n" +
                                      QByteArray("X-T: y\r\n").repeated(HttpResponseDecoder::kMaxHeadBytes / 8 + 1);
    for (const QByteArray& wire : {endlessHead, endlessSizeLine, endlessTrailer}) {
        // Not closed at the end, so Failed can only come from the bound and not from a connection
        // that ended early.
        const Read read = readInPieces(wire, 512, false);
        EXPECT_EQ(read.state, DecoderState::Failed) << wire.left(60).toStdString();
        EXPECT_TRUE(read.body.isEmpty());
    }
}

}  // namespace
}  // namespace vantle
