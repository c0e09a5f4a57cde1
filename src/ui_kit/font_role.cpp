/*
 * Turns a text role into its factor on the base size, where a value outside the enum counts as
 * body, 1.0.
 */
#include "ui_kit/font_role.h"

namespace vantle {

double multiple(FontRole role) {
    switch (role) {
    case FontRole::micro: return 0.71;
    case FontRole::caption: return 0.79;
    case FontRole::label: return 0.86;
    case FontRole::body: return 1.0;
    case FontRole::headline: return 1.07;
    case FontRole::title: return 1.14;
    case FontRole::statValue: return 1.29;
    }
    return 1.0;
}

}  // namespace vantle
