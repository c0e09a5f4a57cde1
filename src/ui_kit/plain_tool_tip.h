#pragma once

#include <QString>

namespace vantle {

// Tooltips are rich text whenever they look like markup, so a tooltip that
// carries outside text (a server's error, a file name) goes through here:
// shown exactly as written, line breaks kept.
class PlainToolTip {
public:
    PlainToolTip() = delete;

    static QString from(const QString& text);
};

}  // namespace vantle
