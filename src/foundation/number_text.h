#pragma once

#include <QString>

namespace vantle {

// Numbers in the program's English texts: as printf writes them, with a
// decimal point whatever the locale, and "—" for a value that is not a number.
class NumberText {
public:
    NumberText() = delete;

    // "%.<decimals>f".
    static QString fixed(double value, int decimals);
    // The whole part, truncated toward zero (80.9 → "80", -0.5 → "0").
    static QString whole(double value);
};

}  // namespace vantle
