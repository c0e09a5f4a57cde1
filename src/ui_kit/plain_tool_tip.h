#pragma once

#include <QString>

namespace vantle {

// Tooltips are rich text whenever they look like markup, so a tooltip that
// carries outside text (a server's error, a file name) goes through here:
// shown exactly as written, line breaks kept. Its outside text is cut where
// it entered; the tooltip keeps a bound of its own besides, as a tooltip laid
// out from megabytes holds the main thread for seconds.
class PlainToolTip {
public:
    PlainToolTip() = delete;

    // Room for a few lines of our own around a cut outside text.
    static constexpr qsizetype kMaxChars = 1000;
    static constexpr qsizetype kMaxLines = 16;

    static QString from(const QString& text);
};

}  // namespace vantle
