/*
 * Draws a fraction as a horizontal capsule over a faint track. Painting takes the fill's width
 * from fillWidth(), and set() schedules a repaint only when the reading or colour differs.
 */
#include "monitor_ui/glass_deck/deck_bar.h"

#include "foundation/same_reading.h"
#include "ui_kit/capsule_bar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vantle {

// In a track 200 wide, 0.25 gives 50, while 0.01 gives 2 and is raised to the stub of 4.
double DeckBar::fillWidth(double fraction, double trackWidth) {
    double width = fraction >= 1 ? trackWidth : fraction * trackWidth;
    // Written as a negation because comparisons with NaN are false; it must precede std::max,
    // which would pass a NaN through.
    if (!(fraction >= 0)) width = 0;
    return std::max(width, kMinimumFill);
}

DeckBar::DeckBar(double fraction, const QColor& color, QWidget* parent)
    : QWidget(parent), m_fraction(fraction), m_color(color) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(kHeight));
}

void DeckBar::set(double fraction, const QColor& color) {
    const bool same = SameReading::of(fraction, m_fraction) && color == m_color;
    if (same) return;
    m_fraction = fraction;
    m_color = color;
    update();
}

QSize DeckBar::sizeHint() const { return {int(kMinimumFill), int(kHeight)}; }

void DeckBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, 0, width(), kHeight);
    painter.fillPath(CapsuleBar::capsule(track), QColor(255, 255, 255, qRound(255 * 0.08)));
    const QRectF fill(0, 0, fillWidth(m_fraction, track.width()), kHeight);
    // The gradient runs over the fill, not the track, so the full colour is reached at the fill's
    // end.
    QLinearGradient gradient(fill.topLeft(), fill.topRight());
    QColor start = m_color;
    start.setAlphaF(float(m_color.alphaF() * 0.85));
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, m_color);
    painter.fillPath(CapsuleBar::capsule(fill), gradient);
}

}  // namespace vantle
