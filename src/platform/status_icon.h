#pragma once

#include <QIcon>
#include <QPalette>

namespace vantle::platform {

// Whether the panel the status item sits in is light or dark.
enum class PanelAppearance { Light, Dark };

// A panel whose window colour is darker than mid grey is dark.
PanelAppearance appearanceOf(const QPalette& palette);

// The program's own status icons, 18 × 18 with a double-resolution variant,
// drawn in their own colours: "icon-light" (light strokes) for a dark panel,
// "icon-dark" for a light one.
QIcon statusIcon(PanelAppearance panel);

}  // namespace vantle::platform
