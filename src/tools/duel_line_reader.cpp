/*
 * Cuts incoming bytes into lines, keeping an unfinished line for the next call and dropping empty
 * and overlong ones.
 */
#include "tools/duel_line_reader.h"

namespace vantle {

QList<QByteArray> DuelLineReader::append(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        const qsizetype stop = end < 0 ? bytes.size() : end;
        if (!m_skipping) {
            // Counts bytes kept from earlier calls too; past the limit, everything up to the next
            // line feed is skipped.
            if (m_partial.size() + (stop - from) > kMaxLineBytes) {
                m_partial.clear();
                m_skipping = true;
            } else {
                m_partial.append(bytes.constData() + from, stop - from);
            }
        }
        if (end < 0) break;
        if (!m_skipping && !m_partial.isEmpty()) lines.append(m_partial);
        m_partial.clear();
        m_skipping = false;
        from = end + 1;
    }
    return lines;
}

}  // namespace vantle
