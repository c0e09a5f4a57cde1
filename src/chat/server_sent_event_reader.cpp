#include "chat/server_sent_event_reader.h"

namespace vantle {

void ServerSentEventReader::feed(const QByteArray& bytes, const Event& event) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r') {
            m_afterCR = false;
            continue;
        }
        // The LF of a CR LF that a piece boundary split ends no second line.
        if (c == '\n' && m_afterCR && i == start && m_line.isEmpty()) {
            m_afterCR = false;
            start = i + 1;
            continue;
        }
        m_line.append(bytes.constData() + start, i - start);
        takeLine(m_line, event);
        m_line.clear();
        m_afterCR = c == '\r';
        if (m_afterCR && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
            m_afterCR = false;
        }
        start = i + 1;
    }
    m_line.append(bytes.constData() + start, bytes.size() - start);
}

void ServerSentEventReader::finish(const Event& event) {
    // A last line without its line end is read as it is: cut short, its
    // JSON does not parse.
    if (!m_line.isEmpty()) takeLine(m_line, event);
    m_line.clear();
    dispatch(event);
}

void ServerSentEventReader::takeLine(const QByteArray& line, const Event& event) {
    QByteArray text = line;
    // A byte order mark may open the stream.
    if (m_atStart && text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    m_atStart = false;
    if (text.isEmpty()) {
        dispatch(event);
        return;
    }
    if (text.startsWith(':')) return;
    const qsizetype colon = text.indexOf(':');
    const QByteArray field = colon < 0 ? text : text.left(colon);
    if (field != "data") return;
    QByteArray value = colon < 0 ? QByteArray() : text.mid(colon + 1);
    if (value.startsWith(' ')) value.remove(0, 1);
    if (m_hasData) m_data += '\n';
    m_data += value;
    m_hasData = true;
}

void ServerSentEventReader::dispatch(const Event& event) {
    if (!m_hasData) return;
    const QByteArray data = m_data;
    m_data.clear();
    m_hasData = false;
    event(data);
}

}  // namespace vantle
