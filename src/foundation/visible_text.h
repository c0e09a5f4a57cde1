#pragma once

#include <QString>

namespace vantle {

// Outside text (a file name, a server's reply, a name another user or a device
// picked) as it may be shown or copied: control characters and those that turn
// or hide text become visible escapes ("\n", "\u{202E}"), so the text reads as
// it is stored, and marks stacked on one character past a few are counted
// instead of drawn, so they stay on their line.
class VisibleText {
public:
    VisibleText() = delete;

    enum class LineBreaks {
        escaped,  // one line: a name, a path
        kept,     // line breaks and tabs stay as they are
    };
    static constexpr int kMaximumStackedMarks = 8;

    // A name is shown in a row or a sentence, never as a page of its own.
    static constexpr qsizetype kNameChars = 120;

    static QString of(const QString& text, LineBreaks lineBreaks = LineBreaks::escaped);
    // A name from outside (a process's name or command line, a network's, a
    // sensor's or a device's) wherever it is shown or copied: escaped as
    // above, on one line, at most kNameChars long.
    static QString name(const QString& text);
    // What stands for `count` marks left out.
    static QString marksLeftOut(int count);
};

}  // namespace vantle
