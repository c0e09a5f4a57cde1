/*
 * Checks that numbers are finite before they are formatted or drawn, so NaN and the infinities
 * never reach the printf-style call.
 */
#include "ui_kit/reading_text.h"

#include <cmath>

namespace vantle {

QString ReadingText::format(const char* format, double value) {
    if (!std::isfinite(value)) return dash;
    return QString::asprintf(format, value);
}

QString ReadingText::format(const char* format, double first, double second) {
    // One number that is not finite turns the whole text into the dash, so a pair is not shown
    // half filled.
    if (!std::isfinite(first) || !std::isfinite(second)) return dash;
    return QString::asprintf(format, first, second);
}

double ReadingText::drawable(double value) { return std::isfinite(value) ? value : 0; }

}  // namespace vantle
