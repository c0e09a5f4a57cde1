/*
 * Lays out and paints a label at the left and a reading at the right of one line. framesFor() does
 * the arithmetic both for painting and for finding the area a new reading has to repaint. The row
 * draws the label itself, while the reading's text is kept and drawn by a RollingText. Fonts come
 * from the metrics at each use, so the frames follow a change of text size.
 */
#include "ui_kit/monitor_row.h"

#include "ui_kit/accessible_description.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/geometry_change.h"
#include "ui_kit/rolling_text.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantle {

MonitorRow::Frames MonitorRow::framesFor(double width, double labelWidth, double valueWidth) {
    const double shared = std::max(0.0, width - 2 * kSpacing - kMinimumGap);
    // In a row 200 wide, shared is 200 - 16 - 4 = 180, so a value that wants 120 gets 180 - 72 =
    // 108 and a label that wants 90 gets 72.
    const double value = std::clamp(valueWidth, 0.0, std::max(0.0, shared - kLabelMinimumWidth));
    // The label keeps its 72 even where the row is too narrow: at a width of 80, shared is 60, the
    // value gets 0 and the label's frame still takes 72.
    const double label = std::max(kLabelMinimumWidth, std::min(labelWidth, shared - value));
    return {QRectF(0, 0, label, kHeight), QRectF(width - value, 0, value, kHeight)};
}

MonitorRow::MonitorRow(const QString& label, const QString& value, const QColor& valueColor, QWidget* parent)
    : QWidget(parent), m_label(label), m_value(new RollingText(this)), m_valueColor(valueColor) {
    m_value->setText(value);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    ViewTheme::follow(this);
    AccessibleDescription::describe(
        this, AccessibleDescription::Role::reading, [this] { return m_label; }, [this] { return this->value(); });
}

const QString& MonitorRow::value() const { return m_value->text(); }

void MonitorRow::setLabel(const QString& label) {
    if (label == m_label) return;
    m_label = label;
    updateGeometry();
    update();
}

void MonitorRow::setValue(const QString& value) {
    if (value == this->value()) return;
    const GeometryChange resize(this);
    // While the label stays in place a new reading repaints the value alone.
    const QFont labelFont = this->labelFont();
    const QFont valueFont = this->valueFont();
    // Both sets of frames are worked out before the new value is stored, as frames() measures the
    // text that is in place.
    const Frames before = frames(labelFont, valueFont);
    const Frames after = framesFor(width(), FittedText::advance(labelFont, m_label),
                                   FittedText::advance(valueFont, value));
    // A wider reading can shrink the label's frame, and then the label has to be painted again
    // too, so no area limited to the value is passed.
    if (after.label != before.label) {
        m_value->setText(value);
        return;
    }
    // The old and the new area together: the value is right-aligned, so a shorter one starts
    // further right and the old text to its left must be cleared.
    m_value->setText(value, RollingText::paintedArea(before.value).united(RollingText::paintedArea(after.value)));
}

void MonitorRow::setValueColor(const QColor& color) {
    if (color == m_valueColor) return;
    m_valueColor = color;
    update();
}

QFont MonitorRow::labelFont() const { return UIMetrics::of(this).font(FontRole::caption); }

QFont MonitorRow::valueFont() const { return UIMetrics::of(this).font(FontRole::caption, QFont::Medium); }

MonitorRow::Frames MonitorRow::frames() const { return frames(labelFont(), valueFont()); }

MonitorRow::Frames MonitorRow::frames(const QFont& labelFont, const QFont& valueFont) const {
    return framesFor(width(), FittedText::advance(labelFont, m_label), FittedText::advance(valueFont, m_value->text()));
}

const MonitorRow::Frames& MonitorRow::paintFrames(const QFont& labelFont, const QFont& valueFont) {
    const QString& value = this->value();
    // The key holds everything the frames are worked out from, so no setter has to clear the
    // cache, and a repaint with the same key measures no text. A new input to framesFor() has to
    // be compared and stored here as well.
    if (!m_paintFrames || m_paintFrames->width != width() || m_paintFrames->labelFont != labelFont ||
        m_paintFrames->valueFont != valueFont || m_paintFrames->label != m_label || m_paintFrames->value != value) {
        m_paintFrames = PaintFrames{width(), labelFont, valueFont, m_label, value, frames(labelFont, valueFont)};
    }
    return m_paintFrames->frames;
}

QSize MonitorRow::sizeHint() const {
    const double label = std::max(kLabelMinimumWidth, FittedText::advance(labelFont(), m_label));
    const double value = FittedText::advance(valueFont(), m_value->text());
    return {int(std::ceil(label + 2 * kSpacing + kMinimumGap + value)), kHeight};
}

// Leaves out the value's width, so a layout may narrow the row to 72 + 16 + 4 = 92, where the
// value's frame has no width left.
QSize MonitorRow::minimumSizeHint() const { return {int(kLabelMinimumWidth + 2 * kSpacing + kMinimumGap), kHeight}; }

void MonitorRow::paintEvent(QPaintEvent* event) {
    // A roll repaints the value alone: the label is not drawn again for it.
    const QRectF dirty = event->rect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont labelFont = this->labelFont();
    const QFont valueFont = this->valueFont();
    const Frames& f = paintFrames(labelFont, valueFont);
    if (dirty.intersects(f.label)) {
        FittedText::fit(labelFont, m_label, f.label.width())
            .draw(painter, f.label, Qt::AlignLeft | Qt::AlignVCenter, ViewTheme::secondaryText(this));
    }
    // Tests the same area that setValue() passes on for repainting, not the bare frame, so the two
    // agree on what belongs to the value.
    if (dirty.intersects(RollingText::paintedArea(f.value))) {
        const QColor color = m_valueColor.isValid() ? m_valueColor : ViewTheme::primaryText(this);
        m_value->paint(painter, f.value, Qt::AlignRight | Qt::AlignVCenter, valueFont, color, kValueMinimumScale);
    }
}

}  // namespace vantle
