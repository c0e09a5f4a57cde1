/*
 * Draws one right-pointing chevron turned clockwise about the widget's centre: openness 0 turns it
 * 90 degrees, to point down, and 1 turns it 270, to point up.
 */
#include "monitor_ui/section_chevron.h"

#include "ui_kit/symbol_image.h"
#include "ui_kit/view_theme.h"

#include <QPainter>

namespace vantle {

SectionChevron::SectionChevron(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ViewTheme::repaintOnThemeChanges(this);
}

void SectionChevron::setOpenness(double openness) {
    if (m_openness == openness) return;
    m_openness = openness;
    update();
}

void SectionChevron::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel gives the true centre: for the 11 by 11 hint, QRect::center() is (5, 5).
    painter.translate(rect().center() + QPointF(0.5, 0.5));
    // Our line art has "chevron.right"; down is a quarter turn from it.
    painter.rotate(90 + rotationFor(m_openness));
    const QRectF box(-kSize / 2.0, -kSize / 2.0, kSize, kSize);
    SymbolImage::paint(painter, QStringLiteral("chevron.right"), box,
                       ViewTheme::withOpacity(ViewTheme::secondaryText(this), 0.7), 1);
}

}  // namespace vantle
