/*
 * Sizes and paints a capsule from a style, a label and up to two symbols. sizeHint() and
 * paintEvent() add up the same parts: padding, leading symbol, gap, label, gap, trailing symbol. A
 * change to one must be matched in the other, or the contents no longer fit the box. The size
 * policy is fixed, so setters that alter the width call updateGeometry().
 */
#include "chat_ui/chat_pill.h"

#include "chat_ui/chat_font.h"
#include "chat_ui/vantle_cursor.h"
#include "ui_kit/symbol_image.h"

#include <QPainter>

#include <cmath>

namespace vantle {
namespace {

constexpr double kGap = 4;
// The up-down chevron is drawn smaller than the pill's other symbol.
constexpr double kTrailingSize = 8;

}  // namespace

// The values follow the order of Style's fields: text size, weight, symbol size, horizontal and
// vertical padding, then text, fill and stroke colours.
ChatPill::Style ChatPill::composerStyle() {
    return {11.5, QFont::Medium, 10, 9, 5, VantleCursor::textSecondary(), VantleCursor::chip(), VantleCursor::stroke()};
}

ChatPill::Style ChatPill::headerStyle() {
    return {10, QFont::DemiBold, 10, 7, 3, VantleCursor::textMuted(), VantleCursor::chip(), QColor()};
}

ChatPill::ChatPill(const Style& style, QWidget* parent) : QAbstractButton(parent), m_style(style) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChatPill::makeStatic() {
    // Mouse events pass through to the parent, so the pill can neither be pressed nor emit
    // clicked() from the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    unsetCursor();
}

void ChatPill::setLeadingSymbol(const QString& name) {
    m_leading = name;
    updateGeometry();
    update();
}

void ChatPill::setTrailingSymbol(const QString& name) {
    m_trailing = name;
    updateGeometry();
    update();
}

void ChatPill::setLabel(const QString& text) {
    if (text == m_label) return;
    m_label = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// The symbols are tinted with this colour too. The width does not depend on it, so a repaint is
// enough.
void ChatPill::setTextColor(const QColor& color) {
    if (color == m_style.text) return;
    m_style.text = color;
    update();
}

// Hides QWidget::font(), so measuring and drawing use the style's font whatever the widget
// inherits.
QFont ChatPill::font() const { return ChatFont::of(m_style.textSize, m_style.weight); }

void ChatPill::setLabelWidthLimit(double width) {
    m_labelWidthLimit = width;
    updateGeometry();
    update();
}

QString ChatPill::shownLabel() const {
    if (m_labelWidthLimit <= 0) return m_label;
    return QFontMetricsF(font()).elidedText(m_label, Qt::ElideRight, m_labelWidthLimit);
}

// In the header style, a label 40 wide and 12 high gives 14 + 40 = 54 by 6 + 12 = 18; a leading
// symbol adds 10 + 4. The height counts the symbol size even without a symbol, so adding one does
// not make the pill taller.
QSize ChatPill::sizeHint() const {
    const QFontMetricsF metrics(font());
    double width = 2 * m_style.padH + metrics.horizontalAdvance(shownLabel());
    if (!m_leading.isEmpty()) width += m_style.symbolSize + kGap;
    if (!m_trailing.isEmpty()) width += kTrailingSize + kGap;
    const double height = 2 * m_style.padV + std::max(metrics.height(), m_style.symbolSize);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void ChatPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline, which is centred on the path, inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    painter.setBrush(m_style.fill);
    painter.setPen(m_style.stroke.isValid() ? QPen(m_style.stroke, 1) : QPen(Qt::NoPen));
    painter.drawRoundedRect(box, radius, radius);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.06f));
        painter.drawRoundedRect(box, radius, radius);
    }

    double x = m_style.padH;
    const double middle = height() / 2.0;
    if (!m_leading.isEmpty()) {
        SymbolImage::paint(painter, m_leading,
                           QRectF(x, middle - m_style.symbolSize / 2, m_style.symbolSize, m_style.symbolSize),
                           m_style.text, 0.5);
        x += m_style.symbolSize + kGap;
    }
    const QFontMetricsF metrics(font());
    const QString label = shownLabel();
    const double textWidth = metrics.horizontalAdvance(label);
    painter.setFont(font());
    painter.setPen(m_style.text);
    // The extra pixel keeps rounding from clipping the last glyph; `x` moves on by the bare text
    // width, as sizeHint() counts it.
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     label);
    x += textWidth;
    if (!m_trailing.isEmpty()) {
        x += kGap;
        SymbolImage::paint(painter, m_trailing, QRectF(x, middle - kTrailingSize / 2, kTrailingSize, kTrailingSize),
                           m_style.text, 1);
    }
}

}  // namespace vantle
