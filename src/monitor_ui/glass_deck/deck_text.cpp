/*
 * Shows one line of text in a given font, sized from that font and cut to the widget's width when
 * painted. Setters that can alter the size hints also ask for a new layout; the others only
 * repaint. The colour is looked up at each paint, so palette tones follow the theme.
 */
#include "monitor_ui/glass_deck/deck_text.h"

#include "ui_kit/accessible_description.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/view_theme.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace vantle {

DeckText::DeckText(const QString& text, const QFont& font, Tone tone, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_tone(tone) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ViewTheme::repaintOnThemeChanges(this);
    AccessibleDescription::describe(this, AccessibleDescription::Role::reading, [this] { return m_text; });
}

void DeckText::setText(const QString& text) {
    if (text == m_text) return;
    // Compared in whole points, as sizeHint() rounds up: going from 40.2 to 40.9 stays at 41 and
    // spares the layout a pass.
    const bool resize = std::ceil(FittedText::advance(m_font, text)) != std::ceil(FittedText::advance(m_font, m_text));
    m_text = text;
    if (resize) updateGeometry();
    update();
}

void DeckText::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

// A colour given to setColor() shows only with the custom tone; the other two ignore it.
QColor DeckText::color() const {
    switch (m_tone) {
    case Tone::primary: return ViewTheme::primaryText(this);
    case Tone::secondary: return ViewTheme::secondaryText(this);
    case Tone::custom: break;
    }
    return m_color;
}

void DeckText::setOpacity(double opacity) {
    m_opacity = opacity;
    update();
}

void DeckText::setGradientEnd(const QColor& end) {
    m_gradientEnd = end;
    update();
}

void DeckText::setElided(bool elided) {
    m_elided = elided;
    updateGeometry();
}

void DeckText::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

QSize DeckText::sizeHint() const {
    return {int(std::ceil(FittedText::advance(m_font, m_text))), int(FittedText::lineHeight(m_font))};
}

// When elided the layout may squeeze the text down to no width; otherwise the full text is its
// minimum.
QSize DeckText::minimumSizeHint() const { return m_elided ? QSize(0, sizeHint().height()) : sizeHint(); }

void DeckText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setOpacity(m_opacity);
    const QString shown = FittedText::fit(m_font, m_text, width()).text;
    // Measured on the cut text, so alignment and gradient follow what is really drawn.
    const double textWidth = FittedText::advance(m_font, shown);
    const QPointF origin(FittedText::leftEdge(QRectF(rect()), m_alignment, textWidth),
                         FittedText::baseline(QRectF(rect()), Qt::AlignVCenter, m_font));
    if (m_gradientEnd.isValid()) {
        // Runs over the text rather than the widget, so the end colour falls on the last letter;
        // the minimum of 1 keeps the ends apart for an empty text.
        QLinearGradient gradient(origin.x(), 0, origin.x() + std::max(1.0, textWidth), 0);
        gradient.setColorAt(0, color());
        gradient.setColorAt(1, m_gradientEnd);
        painter.setPen(QPen(QBrush(gradient), 1));
    } else {
        painter.setPen(color());
    }
    painter.drawText(origin, shown);
}

}  // namespace vantle
