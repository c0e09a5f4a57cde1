/*
 * Paints the deck's gradient and, over it, the shadow of each shown caster found among its
 * descendants. The gradient is made in two pictures, one plain for its own painting and one
 * blurred for callers of frosted(), both sized to the fixed area that frame() gives. Each is
 * rebuilt only when that area's size or the asked scale differs from what is kept, so scrolling
 * alone reuses them.
 */
#include "monitor_ui/glass_deck/deck_backdrop.h"

#include "ui_kit/image_blur.h"

#include <QPaintEvent>
#include <QPainter>

namespace vantle {
namespace {

// The gradient over `size`, drawn `margin` points in from the picture's edges
// (which continue its end colours).
QImage gradientImage(QSize size, double scale, int margin = 0) {
    const QSize canvas = size + QSize(2 * margin, 2 * margin);
    QImage image((QSizeF(canvas) * scale).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    painter.translate(margin, margin);
    // The brush still spans only the size asked for; past its two end points a linear gradient
    // pads with its end colours, which fills the margin.
    painter.fillRect(QRectF(QPointF(-margin, -margin), QSizeF(canvas)), DeckBackdrop::gradient(QSizeF(size)));
    return image;
}

// Must compute pixels as gradientImage does without a margin, or the kept picture would never
// match and be rebuilt on each call.
bool fits(const QImage& image, QSize size, double scale) {
    return !image.isNull() && image.devicePixelRatio() == scale &&
           image.size() == (QSizeF(size) * scale).toSize().expandedTo({1, 1});
}

}  // namespace

QLinearGradient DeckBackdrop::gradient(const QSizeF& size) {
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    gradient.setColorAt(0, QColor::fromRgbF(0.04f, 0.05f, 0.16f));
    gradient.setColorAt(0.5, QColor::fromRgbF(0.1f, 0.05f, 0.22f));
    gradient.setColorAt(1, QColor::fromRgbF(0.18f, 0.12f, 0.28f));
    return gradient;
}

DeckBackdrop::DeckBackdrop(QWidget* parent) : QWidget(parent) {}

DeckBackdrop* DeckBackdrop::above(const QWidget* widget) {
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* backdrop = qobject_cast<DeckBackdrop*>(up)) return backdrop;
    }
    return nullptr;
}

// The parent's origin is mapped into this widget, so the area moves against any scrolling: with
// this widget at y = -100 in its parent, the frame starts at y = 100.
QRect DeckBackdrop::frame() const {
    if (!parentWidget()) return rect();
    return QRect(mapFromParent(QPoint(0, 0)), parentWidget()->size());
}

const QPixmap& DeckBackdrop::plain(double scale) {
    const QSize size = frame().size();
    if (m_plain.isNull() || m_plain.devicePixelRatio() != scale ||
        m_plain.size() != (QSizeF(size) * scale).toSize().expandedTo({1, 1})) {
        m_plain = QPixmap::fromImage(gradientImage(size, scale));
    }
    return m_plain;
}

const QImage& DeckBackdrop::frosted(double scale) {
    const QSize size = frame().size();
    if (!fits(m_frosted, size, scale)) {
        // Blurred with a margin, so the edges blur as the middle does.
        const int margin = int(kBlurRadius);
        QImage wide = gradientImage(size, scale, margin);
        ImageBlur::blur(wide, kBlurRadius * scale);
        // The copy works in pixels, so the margin is scaled too: 24 points at scale 2 cut 48
        // pixels off each side.
        m_frosted = wide.copy(QRectF(QPointF(margin, margin) * scale, QSizeF(size) * scale).toRect());
        m_frosted.setDevicePixelRatio(scale);
        ++m_frostedBuilds;
    }
    return m_frosted;
}

void DeckBackdrop::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawPixmap(frame().topLeft(), plain(devicePixelRatioF()));
    for (const QWidget* child : findChildren<QWidget*>()) {
        const auto* caster = dynamic_cast<const DeckShadowCaster*>(child);
        // Visibility is asked relative to the backdrop, so a caster inside a hidden container
        // leaves no shadow behind.
        if (!caster || !child->isVisibleTo(this)) continue;
        const QRect shadowRect = caster->shadowRect(QRect(child->mapTo(this, QPoint(0, 0)), child->size()));
        if (event->region().intersects(shadowRect)) {
            painter.drawPixmap(shadowRect.topLeft(), caster->shadow(devicePixelRatioF()));
        }
    }
}

}  // namespace vantle
