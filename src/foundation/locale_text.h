#pragma once

#include <QString>

namespace vantle {

// A piece the user's locale wrote (a date, a time) inside a line of the
// interface's language. Between first-strong isolate and pop (U+2068 …
// U+2069) it takes its own direction and keeps its order: a Hebrew date in an
// English line reads "18 דצמ׳ 2026" right to left, rather than its day, month
// and year reordered by the words around it.
class LocaleText {
public:
    LocaleText() = delete;
    static QString inLine(const QString& localeText);
};

}  // namespace vantle
