#pragma once

#include "foundation/number_text.h"

#include <QString>

namespace vantle::figure_text {

// The advisor's figures in its texts: so many digits after the point, or a
// whole number; "—" for a non-number.
inline QString f0(double value) { return NumberText::fixed(value, 0); }
inline QString f1(double value) { return NumberText::fixed(value, 1); }
inline QString f2(double value) { return NumberText::fixed(value, 2); }
inline QString whole(double value) { return NumberText::whole(value); }

}  // namespace vantle::figure_text
