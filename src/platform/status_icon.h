#pragma once

#include "platform/appearance.h"

#include <QIcon>
#include <QPalette>

namespace vantle::platform {

// The appearance a palette draws in: dark when its window colour is darker
// than mid grey.
Appearance::Name appearanceOf(const QPalette& palette);

// The program's own status icons, 18 × 18 with a double-resolution variant,
// drawn in their own colours: "icon-light" (light strokes) for a dark panel,
// "icon-dark" for a light one.
QIcon statusIcon(Appearance::Name panel);

}  // namespace vantle::platform
