#pragma once

#include <QString>

namespace vantle::printf_number {

// printf's "%.<decimals>f": the correctly rounded value (an exact half goes
// to the even digit, 12.5 → "12"), with a decimal point in every locale.
// Qt's own formatting rounds halves away from zero. A value that is not
// finite is "nan", "inf" or "-inf", as printf writes it.
QString fixed(double value, int decimals);

}  // namespace vantle::printf_number
