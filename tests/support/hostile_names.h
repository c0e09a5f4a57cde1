#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace vantle::test {

// Names a process, a host or a peer can take to mislead whoever reads them,
// each beginning with `head` so that a rule matching by it finds them: a
// direction override that shows "<head>exe.jpg", a line break that forges a
// line of its own, and a name of 309 characters.
inline QStringList hostileNames(const QString& head) {
    return {head + QChar(0x202E) + QStringLiteral("gpj.exe"), head + QStringLiteral("a\nFAKE LINE"),
            head + QString(309 - head.size(), u'x')};
}

// Whether `text` holds a control character, a line or paragraph separator or
// a mark, embedding, override or isolate of bidirectional text.
inline bool turnsOrBreaks(const QString& text) {
    static const QRegularExpression turning(QStringLiteral(
        "[\\x{0000}-\\x{001F}\\x{007F}-\\x{009F}\\x{061C}\\x{200E}\\x{200F}\\x{2028}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return text.contains(turning);
}

}  // namespace vantle::test
