/*
 * Lays out and paints a pressable panel of two or three centred lines: title, value with an
 * optional unit, and an optional subtitle. setContent() stores the texts and requests as small a
 * repaint as it can; paintEvent() then fits them into the frames. frames() and sizeHint() both
 * build on the same line heights, so a change to one has to be made in the other.
 */
#include "monitor_ui/expanded_stat_panel.h"

#include "ui_kit/accessible_description.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/geometry_change.h"
#include "ui_kit/shaped_text.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantle {
double ExpandedStatPanel::minimumHeight(bool compact) { return compact ? 64 : 76; }

double ExpandedStatPanel::verticalPadding(bool compact) { return compact ? 6 : 8; }

// Centres the lines as one block between the paddings. With a height of 76 and a padding of 8, 60
// are left, so lines totalling 50 start at 8 + 5 = 13.
ExpandedStatPanel::Frames ExpandedStatPanel::framesFor(const QSizeF& size, bool compact, double titleHeight,
                                                       double valueHeight, std::optional<double> subtitleHeight) {
    const double padding = verticalPadding(compact);
    double total = titleHeight + kSpacing + valueHeight;
    if (subtitleHeight) total += kSpacing + *subtitleHeight;
    // Lines too tall for the panel start at the padding and run over at the bottom, which keeps
    // the title in view.
    const double top = padding + std::max(0.0, (size.height() - 2 * padding - total) / 2);
    Frames f;
    f.title = QRectF(0, top, size.width(), titleHeight);
    f.value = QRectF(0, f.title.bottom() + kSpacing, size.width(), valueHeight);
    if (subtitleHeight) f.subtitle = QRectF(0, f.value.bottom() + kSpacing, size.width(), *subtitleHeight);
    return f;
}

ExpandedStatPanel::ExpandedStatPanel(const Content& content, std::function<void()> action, QWidget* parent)
    : PressableView(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setAction(std::move(action));
    setContent(content);
    // Both functions read m_content when called, so the description follows later setContent()
    // calls.
    AccessibleDescription::describe(
        this, AccessibleDescription::Role::button, [this] { return m_content.title; },
        [this] {
            // Trimming removes the space left over when there is no unit: "N/A" stays "N/A", while
            // "85" and "%" give "85 %".
            const QString reading = (m_content.value + u' ' + m_content.unit).trimmed();
            return m_content.showsSubtitle() ? reading + QStringLiteral(", ") + *m_content.subtitle : reading;
        });
}

void ExpandedStatPanel::setContent(const Content& content) {
    if (content == m_content) return;
    // Made before m_content changes and alive until the method returns, so it spans the old and
    // the new content.
    const GeometryChange resize(this);
    // The lines are centred together: one that comes or goes moves the title.
    const bool sameTitle = content.title == m_content.title && content.showsSubtitle() == m_content.showsSubtitle() &&
                           content.showsUnit() == m_content.showsUnit();
    m_content = content;
    // A new reading repaints the lines below the title, which keep their places.
    if (!sameTitle) {
        update();
        return;
    }
    // Taken from the new content, yet valid for the old text too: the heights depend on the fonts
    // and on which parts are shown, and neither differs here.
    const Frames f = frames();
    // Without a subtitle the value's frame is united with itself. toAlignedRect() rounds outwards,
    // so no partly covered pixel is left stale.
    update(f.value.united(f.subtitle.value_or(f.value)).toAlignedRect());
}

QFont ExpandedStatPanel::titleFont() const {
    QFont font = UIMetrics::of(this).font(FontRole::label);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kTitleTracking);
    return font;
}

QFont ExpandedStatPanel::valueFont() const { return UIMetrics::of(this).font(FontRole::title, QFont::DemiBold); }

QFont ExpandedStatPanel::unitFont() const { return UIMetrics::of(this).font(FontRole::body); }

QFont ExpandedStatPanel::subtitleFont() const { return UIMetrics::of(this).font(FontRole::caption); }

double ExpandedStatPanel::valueLineHeight() const {
    // Value and unit share a baseline: the line is as deep as the deepest of
    // the two below it and as tall as the tallest above it.
    const ShapedText::Metrics value = ShapedText::metrics(valueFont());
    if (!m_content.showsUnit()) return std::ceil(value.height);
    const ShapedText::Metrics unit = ShapedText::metrics(unitFont());
    // A value with ascent 20 and descent 5 beside a unit with 12 and 6 needs 20 + 6 = 26, more
    // than either alone.
    return std::ceil(std::max(value.ascent, unit.ascent) + std::max(value.descent, unit.descent));
}

ExpandedStatPanel::Frames ExpandedStatPanel::frames() const {
    std::optional<double> subtitle;
    if (m_content.showsSubtitle()) subtitle = FittedText::lineHeight(subtitleFont());
    return framesFor(size(), UIMetrics::of(this).compact, FittedText::lineHeight(titleFont()), valueLineHeight(),
                     subtitle);
}

QSize ExpandedStatPanel::sizeHint() const {
    const bool compact = UIMetrics::of(this).compact;
    double content = FittedText::lineHeight(titleFont()) + kSpacing + valueLineHeight();
    if (m_content.showsSubtitle()) content += kSpacing + FittedText::lineHeight(subtitleFont());
    // In compact mode, content 40 high needs 40 + 12 = 52 and is raised to 64; content 60 high
    // gets 72.
    const double height = std::max(minimumHeight(compact), content + 2 * verticalPadding(compact));
    double valueWidth = FittedText::advance(valueFont(), m_content.value);
    if (m_content.showsUnit()) valueWidth += kUnitSpacing + FittedText::advance(unitFont(), m_content.unit);
    // The widest line decides, measured at full size, so at this width no text has to shrink or be
    // cut.
    const double width = std::max(
        {FittedText::advance(titleFont(), m_content.title), valueWidth,
         m_content.showsSubtitle() ? FittedText::advance(subtitleFont(), *m_content.subtitle) : 0.0});
    return {int(std::ceil(width)), int(std::ceil(height))};
}

// Lets a layout squeeze the width to nothing, as painting fits the texts to the room they get; the
// height is not negotiable.
QSize ExpandedStatPanel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ExpandedStatPanel::paintEvent(QPaintEvent* event) {
    // A new reading repaints the lines below the title alone: the title is not drawn again for it.
    const QRectF dirty = event->rect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Frames f = frames();
    const QColor secondary = ViewTheme::secondaryText(this);
    if (dirty.intersects(f.title)) {
        FittedText::fit(titleFont(), m_content.title, f.title.width())
            .draw(painter, f.title, Qt::AlignCenter, secondary);
    }

    // The unit keeps its size; the value shrinks into what is left, and the
    // pair is centred on one baseline.
    const FittedText unit = FittedText::fit(unitFont(), m_content.unit, f.value.width() / 2);
    // Zero without a unit, so that the value is centred by itself.
    const double unitWidth = m_content.showsUnit() ? kUnitSpacing + unit.width() : 0;
    // The lower bound keeps the room for the value from going negative in a very narrow panel.
    const FittedText value = FittedText::fit(valueFont(), m_content.value, std::max(0.0, f.value.width() - unitWidth),
                                             kValueMinimumScale);
    // In a width of 100, a value 40 wide with 12 for unit and gap starts at 50 - 26 = 24.
    const double left = f.value.center().x() - (value.width() + unitWidth) / 2;
    // Uses the ascent of the fitted font, so a value that had to shrink moves the baseline up,
    // though not above what the unit needs.
    const double baseline = f.value.top() +
                            std::max(ShapedText::metrics(value.font).ascent,
                                     m_content.showsUnit() ? ShapedText::metrics(unit.font).ascent : 0.0);
    painter.setFont(value.font);
    painter.setPen(m_content.color.isValid() ? m_content.color : secondary);
    ShapedText::draw(painter, QPointF(left, baseline), value.text);
    if (m_content.showsUnit()) {
        painter.setFont(unit.font);
        painter.setPen(ViewTheme::withOpacity(secondary, 0.85));
        ShapedText::draw(painter, QPointF(left + value.width() + kUnitSpacing, baseline), unit.text);
    }
    // frames() sets this only when showsSubtitle() holds, and reading the optional subtitle relies
    // on that.
    if (f.subtitle) {
        FittedText::fit(subtitleFont(), *m_content.subtitle, f.subtitle->width(), kSubtitleMinimumScale)
            .draw(painter, *f.subtitle, Qt::AlignCenter, secondary);
    }
}

}  // namespace vantle
