/*
 * Paints a single-line label and a symbol button by hand. The label measures, elides and draws
 * with textFont(), so its size hints and its painting agree. Changing the text asks for a new
 * layout, while changing the colour or alignment only repaints.
 */
#include "chat_ui/chat_label.h"

#include "chat_ui/chat_font.h"
#include "ui_kit/symbol_image.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vantle {

ChatLabel::ChatLabel(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(ChatFont::of(size, weight)), m_color(color) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

// Leaves m_font empty, so textFont() follows the widget's own font, including later changes to it.
ChatLabel::ChatLabel(const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(color) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void ChatLabel::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ChatLabel::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

void ChatLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

QString ChatLabel::shownText() const {
    // The half pixel of slack keeps a text that just fits from being elided over a rounding
    // difference.
    return QFontMetricsF(textFont()).elidedText(m_text, Qt::ElideRight, width() + 0.5);
}

QSize ChatLabel::sizeHint() const {
    const QFontMetricsF metrics(textFont());
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height())));
}

// The least width is one "M" with an ellipsis, or the whole text if that is narrower. With "M…" 20
// wide, a text of 80 may shrink to 20, but one of 5 keeps its 5.
QSize ChatLabel::minimumSizeHint() const {
    const QFontMetricsF metrics(textFont());
    return QSize(
        int(std::ceil(std::min(metrics.horizontalAdvance(m_text), metrics.horizontalAdvance(QStringLiteral("M…"))))),
        int(std::ceil(metrics.height())));
}

void ChatLabel::changeEvent(QEvent* event) {
    // With a fixed chat font the widget's font has no effect on the size, so only labels that
    // follow it need a new layout.
    if (event->type() == QEvent::FontChange && !m_font) updateGeometry();
    QWidget::changeEvent(event);
}

void ChatLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(textFont());
    painter.setPen(m_color);
    painter.drawText(QRectF(rect()), int(m_alignment) | Qt::TextSingleLine, shownText());
}

ChatIconButton::ChatIconButton(const QString& symbol, double size, const QColor& color, const QString& tooltip,
                               QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_size(size), m_color(color) {
    setFixedSize(28, 28);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ChatIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.08f));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    // A size of 12 gives a side of 13.8, which leaves 7.1 on each side of the 28 pixel button.
    const double side = m_size * 1.15;
    SymbolImage::paint(painter, m_symbol, QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_color,
                       0.5);
}

}  // namespace vantle
