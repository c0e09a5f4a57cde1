/*
 * Lays out and paints a tile of three text lines. setContent() stores the texts and hands the
 * value to the RollingText with the area it covers; paintEvent() then draws just the lines the
 * dirty rectangle touches. Fonts and frames come from look(), a cache checked against size and
 * metrics, so setContent() and the paint agree on where each line stands.
 */
#include "monitor_ui/stat_cell.h"

#include "ui_kit/accessible_description.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/geometry_change.h"
#include "ui_kit/rolling_text.h"
#include "ui_kit/soft_press_style.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace vantle {
// A tile 60 high with lines of 10, 20 and 10 has a total of 46, so the title starts at 7, the
// value at 20 and the unit at 43. In a tile too low for its lines top goes negative, and they run
// over both edges equally.
StatCell::Frames StatCell::framesFor(const QSizeF& size, double titleHeight, double valueHeight, double unitHeight) {
    const double total = titleHeight + valueHeight + unitHeight + 2 * kSpacing;
    const double top = (size.height() - total) / 2;
    const QRectF title(0, top, size.width(), titleHeight);
    const QRectF value(0, title.bottom() + kSpacing, size.width(), valueHeight);
    return {title, value, QRectF(0, value.bottom() + kSpacing, size.width(), unitHeight)};
}

StatCell::StatCell(const Content& content, std::function<void()> action, QWidget* parent)
    : PressableView(parent), m_value(new RollingText(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SoftPressStyle::apply(this);
    setAction(std::move(action));
    setContent(content);
    AccessibleDescription::describe(
        this, AccessibleDescription::Role::button, [this] { return m_content.title; },
        [this] { return m_content.value + u' ' + m_content.unit; });
}

void StatCell::setContent(const Content& content) {
    // Lives from before the change to the end of the call, so it spans the change of the texts
    // that sizeHint() measures.
    const GeometryChange resize(this);
    const bool sameFrame = content.title == m_content.title && content.unit == m_content.unit &&
                           content.color == m_content.color;
    m_content = content;
    // The rolling value repaints its own line; the others only when they changed.
    m_value->setText(content.value, RollingText::paintedArea(frames().value));
    if (!sameFrame) update();
}

// The reference points into m_look and holds until a call finds another size or other metrics.
// Colours are not cached: each paint reads them anew.
const StatCell::Look& StatCell::look() const {
    const UIMetrics metrics = UIMetrics::of(this);
    if (m_look && m_look->size == size() && m_look->metrics == metrics) return *m_look;
    QFont title = metrics.font(FontRole::micro);
    title.setLetterSpacing(QFont::AbsoluteSpacing, kTitleTracking);
    const QFont value = metrics.font(FontRole::statValue, QFont::DemiBold);
    const QFont unit = metrics.font(FontRole::micro);
    const Frames frames = framesFor(size(), FittedText::lineHeight(title), FittedText::lineHeight(value),
                                    FittedText::lineHeight(unit));
    m_look = Look{size(), metrics, title, value, unit, frames};
    return *m_look;
}

QFont StatCell::titleFont() const { return look().title; }

QFont StatCell::valueFont() const { return look().value; }

QFont StatCell::unitFont() const { return look().unit; }

StatCell::Frames StatCell::frames() const { return look().frames; }

QSize StatCell::sizeHint() const {
    const double height = FittedText::lineHeight(titleFont()) + FittedText::lineHeight(valueFont()) +
                          FittedText::lineHeight(unitFont()) + 2 * kSpacing;
    const double width = std::max({FittedText::advance(titleFont(), m_content.title),
                                   FittedText::advance(valueFont(), m_content.value),
                                   FittedText::advance(unitFont(), m_content.unit)});
    return {int(std::ceil(width)), int(height)};
}

// No least width, so a tile can get narrower than its texts; the minimum scales in paintEvent()
// are for that case.
QSize StatCell::minimumSizeHint() const { return {0, sizeHint().height()}; }

void StatCell::paintEvent(QPaintEvent* event) {
    // A roll repaints the value alone: the title and unit are not drawn again for it.
    const QRectF dirty = event->rect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Look& drawn = look();
    const Frames& f = drawn.frames;
    const QColor secondary = ViewTheme::secondaryText(this);
    if (dirty.intersects(f.title)) {
        FittedText::fit(drawn.title, m_content.title, f.title.width(), kTitleMinimumScale)
            .draw(painter, f.title, Qt::AlignCenter, secondary);
    }
    // The same area that setContent() gives the roll, so the roll's own repaints reach this
    // branch.
    if (dirty.intersects(RollingText::paintedArea(f.value))) {
        // An invalid colour in the content stands for the primary text colour.
        const QColor color = m_content.color.isValid() ? m_content.color : ViewTheme::primaryText(this);
        m_value->paint(painter, f.value, Qt::AlignCenter, drawn.value, color, kValueMinimumScale);
    }
    if (dirty.intersects(f.unit)) {
        FittedText::fit(drawn.unit, m_content.unit, f.unit.width(), kUnitMinimumScale)
            .draw(painter, f.unit, Qt::AlignCenter, ViewTheme::withOpacity(secondary, 0.8));
    }
}

}  // namespace vantle
