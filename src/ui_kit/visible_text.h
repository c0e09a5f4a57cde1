#pragma once

#include <QString>

namespace vantle {

// Outside text (a file name, a server's reply) as it may be shown: control
// characters and those that turn or hide text become visible escapes
// ("\n", "\u{202E}"), so the text reads as it is stored, and marks stacked on
// one character past a few are counted instead of drawn, so they stay on
// their line.
class VisibleText {
public:
    VisibleText() = delete;

    enum class LineBreaks {
        escaped,  // one line: a name, a path
        kept,     // line breaks and tabs stay as they are
    };
    static constexpr int kMaximumStackedMarks = 8;

    static QString of(const QString& text, LineBreaks lineBreaks = LineBreaks::escaped);
    // What stands for `count` marks left out.
    static QString marksLeftOut(int count);
};

}  // namespace vantle
