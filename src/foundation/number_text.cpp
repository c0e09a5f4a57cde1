#include "foundation/number_text.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace vantle {

QString NumberText::fixed(double value, int decimals) {
    if (!std::isfinite(value)) return QStringLiteral("—");
    // Room for the largest double written out in full.
    char digits[400];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(digits, written.ptr - digits);
}

QString NumberText::whole(double value) {
    // + 0.0 turns the -0 of a small negative into 0.
    return fixed(std::trunc(value) + 0.0, 0);
}

}  // namespace vantle
