/*
 * Paints a connection state as a dot with an optional ring, and keeps the tooltip and accessible
 * name in step with it. The constructor and setStatus both store the status and then run describe,
 * while paintEvent works out the colours from the stored status each time it runs.
 */
#include "chat_ui/provider_status_indicator.h"

#include "ui_kit/plain_tool_tip.h"
#include "ui_kit/view_theme.h"

#include <QPainter>

#include <cmath>

namespace vantle {

ProviderStatusIndicator::ProviderStatusIndicator(const AIProviderStatus& status, QWidget* parent)
    : QWidget(parent), m_status(status) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ViewTheme::repaintOnThemeChanges(this);
    describe();
}

void ProviderStatusIndicator::setStatus(const AIProviderStatus& status) {
    // An equal status stops here, so repeated reports cause neither a new tooltip nor a repaint.
    if (status == m_status) return;
    m_status = status;
    describe();
    update();
}

void ProviderStatusIndicator::describe() {
    setToolTip(PlainToolTip::from(m_status.detailText()));
    setAccessibleName(rawValue(m_status.state));
}

QColor ProviderStatusIndicator::stateColor(AIConnectionState state, const QWidget* widget) {
    if (state == AIConnectionState::notConfigured || state == AIConnectionState::readingKey)
        return ViewTheme::withOpacity(ViewTheme::secondaryText(widget), 0.45);
    return color(state);
}

QColor ProviderStatusIndicator::ringColor() const { return ViewTheme::withOpacity(ViewTheme::accent(), 0.7); }

QSize ProviderStatusIndicator::sizeHint() const {
    // With a ring of 9 this gives a side of 10.
    const int side = int(std::ceil(kRingDiameter)) + 1;
    return {side, side};
}

void ProviderStatusIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor());
    painter.drawEllipse(centre, kDotDiameter / 2, kDotDiameter / 2);
    if (showsRing()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ringColor(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        // The pen straddles the path, so half its width comes off the radius: 4.5 - 0.5 = 4, and
        // the stroke's outer edge lies at 4.5.
        painter.drawEllipse(centre, kRingDiameter / 2 - 0.5, kRingDiameter / 2 - 0.5);
    }
}

}  // namespace vantle
