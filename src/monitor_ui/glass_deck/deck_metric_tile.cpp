/*
 * Lays out and paints one reading as a title above a value and its unit, on a tinted pane.
 * layoutFor() does the measuring for both the size hint and painting, so the two agree on the
 * height. The pane is kept as a picture between paints, while the texts are laid out and drawn
 * anew each time.
 */
#include "monitor_ui/glass_deck/deck_metric_tile.h"

#include "monitor_ui/glass_deck/deck_font.h"
#include "ui_kit/accessible_description.h"
#include "ui_kit/shaped_text.h"
#include "ui_kit/view_theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantle {
namespace {

QFont titleFont() { return DeckFont::of(10, QFont::DemiBold); }
QFont valueFont() { return DeckFont::of(22, QFont::Bold); }
QFont unitFont() { return DeckFont::of(11, QFont::Medium); }

// Scales the alpha the colour already has: a half-transparent colour at 0.12 ends up at 0.06.
QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

}  // namespace

DeckMetricTile::Layout DeckMetricTile::layoutFor(const Content& content, double width) {
    Layout layout;
    const double inner = std::max(0.0, width - 2 * kInset);
    const double titleHeight = FittedText::lineHeight(titleFont());
    layout.title = QRectF(kInset, kInset, inner, titleHeight);
    const double valueTop = kInset + titleHeight + kRowSpacing;
    const double valueHeight = FittedText::lineHeight(valueFont());
    // The unit and its gap are taken off first and the value gets what is left: a tile 200 wide
    // has 176 inside, so a unit of 20 leaves the value 152.
    const double unitWidth = content.unit.isEmpty() ? 0 : FittedText::advance(unitFont(), content.unit) + kUnitSpacing;
    layout.value = FittedText::fit(valueFont(), content.value, std::max(0.0, inner - unitWidth), kValueMinimumScale);
    // Taken from the value font at full size, so the baseline stays put when the value is shrunk
    // to fit.
    const double baseline = valueTop + ShapedText::metrics(valueFont()).ascent;
    layout.valueOrigin = QPointF(kInset, baseline);
    layout.unitOrigin = QPointF(kInset + layout.value.width() + kUnitSpacing, baseline);
    // Made of font heights and fixed gaps only, so neither the width nor the texts alter it.
    layout.height = valueTop + valueHeight + kInset;
    return layout;
}

DeckMetricTile::DeckMetricTile(const Content& content, QWidget* parent) : QWidget(parent), m_content(content) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ViewTheme::repaintOnThemeChanges(this);
    // The functions read m_content when called, so a later setContent() needs no new description.
    AccessibleDescription::describe(
        this, AccessibleDescription::Role::reading, [this] { return m_content.title; },
        [this] { return (m_content.value + u' ' + m_content.unit).trimmed(); });
}

void DeckMetricTile::setContent(const Content& content) {
    if (content == m_content) return;
    m_content = content;
    // A repaint is enough, without updateGeometry(), since the size hint does not depend on the
    // content.
    update();
}

QSize DeckMetricTile::sizeHint() const {
    // The width of 34 is a nominal one, leaving 10 inside the insets; the height comes out the
    // same for any width.
    return {int(2 * kInset + 10), int(std::ceil(layoutFor(m_content, 2 * kInset + 10).height))};
}

QSize DeckMetricTile::minimumSizeHint() const { return sizeHint(); }

const QPixmap& DeckMetricTile::background() {
    const double scale = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * scale).toSize();
    // The colour is part of the check because the tint and the outline are both drawn into the
    // picture.
    if (m_background.size() == pixels && m_background.devicePixelRatio() == scale &&
        m_backgroundColor == m_content.color) {
        return m_background;
    }
    QImage image(pixels.expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a point in, so the outline, 1 wide and centred on its path, falls wholly inside the
        // tile.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, kCornerRadius, kCornerRadius);
        painter.fillPath(shape, withAlpha(m_content.color, 0.12));
        painter.setPen(QPen(withAlpha(m_content.color, 0.35), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPath(shape);
    }
    m_background = QPixmap::fromImage(image);
    m_backgroundColor = m_content.color;
    return m_background;
}

void DeckMetricTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, background());
    painter.setRenderHint(QPainter::Antialiasing);

    const Layout layout = layoutFor(m_content, width());
    painter.setFont(titleFont());
    painter.setPen(ViewTheme::secondaryText(this));
    // Put in upper case before it is cut, so the width is measured on the letters that are drawn.
    painter.drawText(
        QPointF(layout.title.left(), FittedText::baseline(layout.title, Qt::AlignTop, titleFont())),
        QFontMetricsF(titleFont()).elidedText(m_content.title.toUpper(), Qt::ElideRight, layout.title.width()));

    const double valueWidth = layout.value.width();
    // At least 1 wide, so an empty value does not leave the gradient's two ends on one point.
    QLinearGradient gradient(layout.valueOrigin, layout.valueOrigin + QPointF(std::max(valueWidth, 1.0), 0));
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, withAlpha(m_content.color, 0.9));
    painter.setFont(layout.value.font);
    painter.setPen(QPen(QBrush(gradient), 1));
    painter.drawText(layout.valueOrigin, layout.value.text);
    if (!m_content.unit.isEmpty()) {
        painter.setFont(unitFont());
        painter.setPen(ViewTheme::secondaryText(this));
        painter.drawText(layout.unitOrigin, m_content.unit);
    }
}

}  // namespace vantle
