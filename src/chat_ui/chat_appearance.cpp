/*
 * Gives chat views the dark theme's surface, stroke and palette whatever appearance the program is
 * in, by passing a fixed dark argument to the shared theme.
 */
#include "chat_ui/chat_appearance.h"

#include "settings/app_appearance_mode.h"
#include "settings/theme_palette.h"

#include <QWidget>

namespace vantle {

QColor ChatAppearance::surface() { return ThemePalette::surface(AppAppearanceMode::dark); }

QColor ChatAppearance::stroke() { return ThemePalette::stroke(AppAppearanceMode::dark); }

QPalette ChatAppearance::palette() { return ThemePalette::applicationPalette(true); }

void ChatAppearance::apply(QWidget* widget) { widget->setPalette(palette()); }

}  // namespace vantle
