#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <optional>

namespace vantle {

// An HTTP/1.1 answer read off a plain connection as its bytes come: the
// head, then the body by its length, in chunks, or up to the close. What it
// keeps between two pieces is bounded (a head, a chunk's size line).
class HttpResponseDecoder {
public:
    enum class State { Head, Body, Done, Failed };

    // Appends what of the body `bytes` hold to `body`; nothing past the end.
    // Bytes after the end or a failure are left alone (the connection goes then).
    void feed(QByteArrayView bytes, QByteArray& body);
    // The server closed the connection: the end of a body that runs to it,
    // and a failure for any other unfinished answer.
    void close();

    State state() const { return m_state; }
    int status() const { return m_status; }
    const QByteArray& reason() const { return m_reason; }
    const QList<QPair<QByteArray, QByteArray>>& headers() const { return m_headers; }
    std::optional<qint64> contentLength() const { return m_contentLength; }
    const QString& failure() const { return m_failure; }

    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;

private:
    enum class Framing { Length, Chunked, UntilClose };
    enum class Chunk { Size, Data, DataEnd, Trailer };

    qsizetype readHead(QByteArrayView bytes);
    qsizetype readChunked(QByteArrayView bytes, QByteArray& body);
    void takeHead(QByteArrayView head);
    // The line `m_line` gathered up to a line feed from the front of `bytes`; how many it took.
    qsizetype gatherLine(QByteArrayView bytes, bool& complete);
    void fail(const QString& why);

    State m_state = State::Head;
    Framing m_framing = Framing::UntilClose;
    Chunk m_chunk = Chunk::Size;
    QByteArray m_head;
    QByteArray m_line;
    qsizetype m_trailerBytes = 0;
    qint64 m_left = 0;  // of the body by length, or of the chunk under way
    int m_status = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    std::optional<qint64> m_contentLength;
    QString m_failure;
};

}  // namespace vantle
