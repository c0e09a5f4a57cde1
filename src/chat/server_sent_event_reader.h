#pragma once

#include <QByteArray>

#include <functional>

namespace vantle {

// Reads a server-sent event stream as it arrives, in pieces cut anywhere
// (inside a line, between CR and LF, inside a UTF-8 character): lines end in
// CR LF, LF or CR; a line beginning with a colon is a comment; "data" lines
// (with or without a blank after the colon) gather into one event, which a
// blank line ends. Other fields are read and passed over.
class ServerSentEventReader {
public:
    using Event = std::function<void(const QByteArray& data)>;

    // Hands every event completed by `bytes` to `event`, in order.
    void feed(const QByteArray& bytes, const Event& event);
    // The stream ended: its last event counts even without the blank line
    // after it.
    void finish(const Event& event);

private:
    void takeLine(const QByteArray& line, const Event& event);
    void dispatch(const Event& event);

    QByteArray m_line;
    QByteArray m_data;
    bool m_hasData = false;
    bool m_afterCR = false;
    bool m_atStart = true;
};

}  // namespace vantle
