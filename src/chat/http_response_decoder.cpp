/*
 * Decodes one HTTP/1 answer piece by piece: feed hands the bytes to the head reader until the
 * blank line, then to the body in the framing the head chose. State, framing and the count of
 * bytes left are members, so the answer may be cut at any byte between two calls. Done and Failed
 * end the loop for good, and close decides what the end of the connection means for the state
 * reached.
 */
#include "chat/http_response_decoder.h"

#include <QString>

#include <algorithm>
#include <utility>

namespace vantle {

namespace {

constexpr qsizetype kMaxLineBytes = 1024;

// Fifteen digits at most keep the value within qint64 even in base 16, where they make 60 bits. A
// sign, a space or an empty text gives none, so no length comes out negative.
std::optional<qint64> parseDigits(QByteArrayView text, int base) {
    if (text.isEmpty() || text.size() > 15) return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

}  // namespace

void HttpResponseDecoder::feed(QByteArrayView bytes, QByteArray& body) {
    while (!bytes.isEmpty() && (m_state == State::Head || m_state == State::Body)) {
        if (m_state == State::Head) {
            bytes = bytes.sliced(readHead(bytes));
        } else if (m_framing == Framing::Chunked) {
            bytes = bytes.sliced(readChunked(bytes, body));
        } else if (m_framing == Framing::Length) {
            const qsizetype take = qsizetype(std::min<qint64>(m_left, bytes.size()));
            body.append(bytes.first(take));
            bytes = bytes.sliced(take);
            m_left -= take;
            if (m_left == 0) m_state = State::Done;
        } else {
            body.append(bytes);
            bytes = {};
        }
    }
}

void HttpResponseDecoder::close() {
    // Without a length or chunks, the close is the only mark of the body's end.
    if (m_state == State::Body && m_framing == Framing::UntilClose) {
        m_state = State::Done;
    } else if (m_state == State::Head || m_state == State::Body) {
        fail(QStringLiteral("The server closed the connection before the reply was complete."));
    }
}

qsizetype HttpResponseDecoder::readHead(QByteArrayView bytes) {
    // The end may straddle two pieces: look again from a little before the new bytes.
    const qsizetype before = m_head.size();
    // Keeps up to four bytes above the limit, room for the blank line after a head of exactly
    // kMaxHeadBytes. A longer remainder without that line fails below, so the count stays positive
    // on the next call.
    m_head.append(bytes.first(std::min(bytes.size(), kMaxHeadBytes + 4 - before)));
    const qsizetype end = m_head.indexOf("\r\n\r\n", std::max<qsizetype>(0, before - 3));
    if (end < 0) {
        if (m_head.size() > kMaxHeadBytes) fail(QStringLiteral("The server's reply head is too large."));
        return bytes.size();
    }
    // With 100 bytes kept and the blank line found at 98, 98 + 4 - 100 = 2 of the new bytes belong
    // to the head; the rest goes on to the body.
    const qsizetype taken = end + 4 - before;
    const QByteArray head = m_head.left(end);
    // Emptied before the parse: after an interim answer the state is still Head, and the next head
    // must gather from nothing.
    m_head.clear();
    takeHead(head);
    return taken;
}

void HttpResponseDecoder::takeHead(QByteArrayView head) {
    const QList<QByteArrayView> lines = [&] {
        QList<QByteArrayView> split;
        // The last line has no line end and is still added, so even an empty head yields one line
        // and first() below has something to return.
        for (qsizetype from = 0; from <= head.size();) {
            qsizetype to = head.indexOf("\r\n", from);
            if (to < 0) to = head.size();
            split.append(head.sliced(from, to - from));
            from = to + 2;
        }
        return split;
    }();
    // "HTTP/1.1 200 OK"
    const QByteArrayView statusLine = lines.first();
    // The space sits at index 8 after "HTTP/1.1" and the three digits start at 9, hence at least
    // 12 characters.
    const std::optional<qint64> status = statusLine.size() >= 12 && statusLine.startsWith("HTTP/1.") &&
                                                 statusLine[8] == ' '
                                             ? parseDigits(statusLine.sliced(9, 3), 10)
                                             : std::nullopt;
    if (!status || *status < 100) {
        fail(QStringLiteral("The server's reply is not HTTP."));
        return;
    }
    // An interim answer (100 Continue): the real one follows.
    if (*status < 200) return;
    m_status = int(*status);
    m_reason = statusLine.sliced(12).trimmed().toByteArray();
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) {
            fail(QStringLiteral("The server's reply head is malformed."));
            return;
        }
        const QByteArray name = lines[i].first(colon).trimmed().toByteArray();
        const QByteArray value = lines[i].sliced(colon + 1).trimmed().toByteArray();
        m_headers.append({name, value});
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            chunked = value.toLower().endsWith("chunked");
        } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            const std::optional<qint64> length = parseDigits(value, 10);
            // The same length given twice passes; two different ones leave the end of the body
            // undecided and fail.
            if (!length || (m_contentLength && *m_contentLength != *length)) {
                fail(QStringLiteral("The server's reply has no valid length."));
                return;
            }
            m_contentLength = length;
        }
    }
    // A head with neither chunks nor a length keeps the initial framing, up to the close.
    m_state = State::Body;
    if (m_status == 204 || m_status == 304) {
        m_state = State::Done;
    } else if (chunked) {
        m_framing = Framing::Chunked;
        // Chunks win over a length, and contentLength() then reports none.
        m_contentLength.reset();
    } else if (m_contentLength) {
        m_framing = Framing::Length;
        m_left = *m_contentLength;
        if (m_left == 0) m_state = State::Done;
    }
}

qsizetype HttpResponseDecoder::gatherLine(QByteArrayView bytes, bool& complete) {
    const qsizetype feed = bytes.indexOf('\n');
    complete = feed >= 0;
    const qsizetype taken = complete ? feed + 1 : bytes.size();
    // Keeps at most 1026 bytes, one more than may pass, so an overlong line is noticed without
    // being stored whole.
    m_line.append(bytes.first(std::min(taken, kMaxLineBytes + 2 - m_line.size())));
    if (m_line.size() > kMaxLineBytes + 1) fail(QStringLiteral("The server's reply has a malformed chunk."));
    return taken;
}

// For "5\r\nhello\r\n", Size sets m_left to 5, Data copies "hello", and DataEnd reads the line end
// as a line that must be empty. One call does one such step and returns the bytes it used; feed
// calls again with the rest.
qsizetype HttpResponseDecoder::readChunked(QByteArrayView bytes, QByteArray& body) {
    if (m_chunk == Chunk::Data) {
        const qsizetype take = qsizetype(std::min<qint64>(m_left, bytes.size()));
        body.append(bytes.first(take));
        m_left -= take;
        if (m_left == 0) m_chunk = Chunk::DataEnd;
        return take;
    }
    bool complete = false;
    const qsizetype taken = gatherLine(bytes, complete);
    if (!complete || m_state == State::Failed) return taken;
    QByteArray line = std::exchange(m_line, {});
    line.chop(line.endsWith("\r\n") ? 2 : 1);
    if (m_chunk == Chunk::DataEnd) {
        if (!line.isEmpty()) fail(QStringLiteral("The server's reply has a malformed chunk."));
        m_chunk = Chunk::Size;
    } else if (m_chunk == Chunk::Size) {
        // "1a;name=value": the size, then extensions left aside.
        const qsizetype semicolon = line.indexOf(';');
        const std::optional<qint64> size = parseDigits(line.left(semicolon < 0 ? line.size() : semicolon).trimmed(),
                                                       16);
        if (!size) {
            fail(QStringLiteral("The server's reply has a malformed chunk."));
        } else if (*size == 0) {
            // A chunk of size zero is the last; lines up to an empty one follow it.
            m_chunk = Chunk::Trailer;
        } else {
            m_left = *size;
            m_chunk = Chunk::Data;
        }
    } else {
        // Trailer lines are dropped but counted with their line ends, so a server cannot send them
        // without limit.
        m_trailerBytes += line.size() + 2;
        if (line.isEmpty()) m_state = State::Done;
        else if (m_trailerBytes > kMaxHeadBytes) fail(QStringLiteral("The server's reply head is too large."));
    }
    return taken;
}

void HttpResponseDecoder::fail(const QString& why) {
    m_state = State::Failed;
    m_failure = why;
}

}  // namespace vantle
