#pragma once

#include <QString>

namespace vantle {

// Numbers as the views print them: C-style formats in the C locale, no digit
// grouping; a reading that is not a finite number prints as "—" and draws as 0.
class ReadingText {
public:
    static inline const QString dash = QStringLiteral("—");

    ReadingText() = delete;

    static QString format(const char* format, double value);
    static QString format(const char* format, double first, double second);
    static double drawable(double value);
};

}  // namespace vantle
