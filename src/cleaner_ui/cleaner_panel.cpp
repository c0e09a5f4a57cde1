/*
 * Paints the rounded plate behind the widgets derived from it. The appearance mode is read at each
 * paint, so the repaint that the constructor arranges for theme changes is enough to recolour it.
 */
#include "cleaner_ui/cleaner_panel.h"

#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/view_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vantle {

CleanerPanel::CleanerPanel(double cornerRadius, QWidget* parent) : QWidget(parent), m_cornerRadius(cornerRadius) {
    ViewTheme::repaintOnThemeChanges(this);
}

void CleanerPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppAppearanceMode mode = DisplayPreferencesStore::shared().appearanceMode();
    QPainterPath shape;
    // A 1-pixel pen straddles its path, so the half-pixel inset keeps the stroke inside the
    // widget: at width 100 the path runs from 0.5 to 99.5 and the line covers 0 to 100.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
    p.fillPath(shape, ThemePalette::background(mode));
    p.setPen(QPen(ThemePalette::stroke(mode), 1));
    p.drawPath(shape);
}

}  // namespace vantle
