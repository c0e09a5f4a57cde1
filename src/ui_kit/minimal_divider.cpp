/*
 * Fills a fixed strip with the theme's stroke colour, worked out at each paint, so a new theme or
 * opacity needs only a repaint.
 */
#include "ui_kit/minimal_divider.h"

#include "ui_kit/view_theme.h"

#include <QPainter>

namespace vantle {

MinimalDivider::MinimalDivider(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(1);
    ViewTheme::repaintOnThemeChanges(this);
}

void MinimalDivider::setOpacity(double opacity) {
    m_opacity = opacity;
    update();
}

// The two factors multiply: an opacity of 0.5 gives 0.35 * 0.5 = 0.175.
QColor MinimalDivider::color() const { return ViewTheme::withOpacity(ViewTheme::stroke(), 0.35 * m_opacity); }

void MinimalDivider::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), color()); }

}  // namespace vantle
