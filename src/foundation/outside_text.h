#pragma once

#include <QString>

namespace vantle {

// Text a server, a peer or a file sent, at the length a person reads where it
// becomes a status, an error line, a tooltip, a notice or a log line: a label
// or a tooltip laid out from megabytes holds the main thread for seconds.
class OutsideText {
public:
    OutsideText() = delete;

    // Longer texts say what they need in far less; a tooltip of this many
    // fits on a screen.
    static constexpr qsizetype kMaxChars = 300;
    static constexpr qsizetype kMaxLines = 8;

    // At most `maxChars` UTF-16 units and `maxLines` lines; a longer text is
    // cut where a character (a whole grapheme where one ends near the cut)
    // ends and goes on with "…". Only the head of the text is looked at.
    static QString cut(const QString& text, qsizetype maxChars = kMaxChars, qsizetype maxLines = kMaxLines);
};

}  // namespace vantle
