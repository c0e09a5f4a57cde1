#include "foundation/printf_number.h"

#include <charconv>
#include <iterator>

namespace vantle::printf_number {

QString fixed(double value, int decimals) {
    char digits[400];  // the longest double in fixed notation, with room for the decimals
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(digits, written.ptr - digits);
}

}  // namespace vantle::printf_number
