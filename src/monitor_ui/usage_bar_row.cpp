/*
 * Lays out, paints and hit-tests a pressable row with a label and percentage above a capacity bar
 * and two amounts below it. Painting and hit testing derive their rectangles from the same frames
 * and text measurements, so what is drawn and what can be pressed stay aligned. New content goes
 * to the bar and the rolling percentage, which repaint themselves, while the row repaints the
 * remaining texts only when they differ.
 */
#include "monitor_ui/usage_bar_row.h"

#include "ui_kit/accessible_description.h"
#include "ui_kit/capsule_bar.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/geometry_change.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/rolling_text.h"
#include "ui_kit/soft_press_style.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantle {
namespace {

// The least space kept between the end of the label and the percentage on the header line.
constexpr double kTextGap = 8;

}  // namespace

UsageBarRow::Texts UsageBarRow::textsFor(const Content& content) {
    return {ReadingText::format("%.0f%%", content.usedPercent), ReadingText::format("%.1f GB used", content.usedGB),
            ReadingText::format("%.1f GB free", content.freeGB)};
}

// Stacks the three bands from top to bottom. With a header 16 high the bar starts at 22, and the
// footer starts 6 below the bar's end. QRectF::bottom() is exactly top plus height, unlike
// QRect's, so no correction by one is needed.
UsageBarRow::Frames UsageBarRow::framesFor(double width, double headerHeight, double footerHeight) {
    const QRectF header(0, 0, width, headerHeight);
    const QRectF bar(0, header.bottom() + kSpacing, width, CapsuleBar::kHeight);
    return {header, bar, QRectF(0, bar.bottom() + kSpacing, width, footerHeight)};
}

UsageBarRow::UsageBarRow(const Content& content, std::function<void()> action, QWidget* parent)
    : PressableView(parent), m_bar(new CapsuleBar(this)), m_percent(new RollingText(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SoftPressStyle::apply(this);
    setAction(std::move(action));
    // The bar and the percentage already exist here, as setContent uses both. The accessibility
    // callbacks below read m_content when they are called, so they follow later content without
    // being registered again.
    setContent(content);
    AccessibleDescription::describe(
        this, AccessibleDescription::Role::button, [this] { return m_content.label; },
        [this] {
            const Texts texts = textsFor(m_content);
            return QStringList{texts.percent, texts.used, texts.free}.join(QStringLiteral(", "));
        });
}

void UsageBarRow::setContent(const Content& content) {
    const GeometryChange resize(this);
    // The old texts must be taken before m_content is overwritten, or the comparison below would
    // find no difference.
    const Texts before = textsFor(m_content);
    const bool sameLabel = content.label == m_content.label;
    m_content = content;
    const Texts after = textsFor(content);
    const Frames f = frames();
    // The bar and the rolling percentage repaint what they move; the rest only when it changed.
    m_bar->setPercent(content.usedPercent);
    m_percent->setText(after.percent, RollingText::paintedArea(f.header));
    // A new label repaints the whole row. Otherwise the footer is compared as text, not as
    // numbers: going from 7.91 to 7.94 GB still reads "7.9 GB used" and causes no repaint.
    if (!sameLabel) {
        update();
    } else if (after.used != before.used || after.free != before.free) {
        update(f.footer.toAlignedRect());
    }
}

double UsageBarRow::barFraction() const { return m_bar->targetFraction(); }

QFont UsageBarRow::headerFont() const { return UIMetrics::of(this).font(FontRole::label); }

QFont UsageBarRow::footerFont() const { return UIMetrics::of(this).font(FontRole::caption); }

UsageBarRow::Frames UsageBarRow::frames() const {
    return framesFor(width(), FittedText::lineHeight(headerFont()), FittedText::lineHeight(footerFont()));
}

// The heights do not depend on the width, so the nominal 200 is enough to find the total. Rounding
// up keeps a fractional last line from being cut off.
QSize UsageBarRow::sizeHint() const {
    const Frames f = framesFor(200, FittedText::lineHeight(headerFont()), FittedText::lineHeight(footerFont()));
    return {200, int(std::ceil(f.footer.bottom()))};
}

QSize UsageBarRow::minimumSizeHint() const { return {60, sizeHint().height()}; }

// The order of the result is a contract: paintEvent picks the rectangles by index. The percentage
// keeps its full width and the label gets what is left: in a row 200 wide with a percentage of 30,
// at most 162. In a very narrow row the label shrinks to zero, never below.
QList<QRectF> UsageBarRow::textRects() const {
    const Frames f = frames();
    const Texts texts = textsFor(m_content);
    const double percent = FittedText::advance(headerFont(), texts.percent);
    const double label = std::min(FittedText::advance(headerFont(), m_content.label),
                                  std::max(0.0, f.header.width() - percent - kTextGap));
    const double used = FittedText::advance(footerFont(), texts.used);
    const double free = FittedText::advance(footerFont(), texts.free);
    return {QRectF(f.header.left(), f.header.top(), label, f.header.height()),
            QRectF(f.header.right() - percent, f.header.top(), percent, f.header.height()),
            QRectF(f.footer.left(), f.footer.top(), std::min(used, f.footer.width()), f.footer.height()),
            QRectF(f.footer.right() - free, f.footer.top(), std::min(free, f.footer.width()), f.footer.height())};
}

bool UsageBarRow::hitButton(const QPoint& position) const {
    if (frames().bar.contains(position)) return true;
    const QList<QRectF> texts = textRects();
    return std::any_of(texts.begin(), texts.end(), [&](const QRectF& r) { return r.contains(position); });
}

void UsageBarRow::paintEvent(QPaintEvent* event) {
    // A frame of the bar or of the roll repaints its own area: the other lines are not drawn again for it.
    const QRectF dirty = event->rect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Frames f = frames();
    const Texts texts = textsFor(m_content);
    const QList<QRectF> rects = textRects();
    const QColor secondary = ViewTheme::secondaryText(this);
    const Qt::Alignment leading = Qt::AlignLeft | Qt::AlignVCenter;
    if (dirty.intersects(rects[0])) {
        FittedText::fit(headerFont(), m_content.label, rects[0].width()).draw(painter, rects[0], leading, secondary);
    }
    // Tested against the area the roll paints, not just its text rectangle, so a frame of the roll
    // that touches only the surrounding part is still drawn.
    if (dirty.intersects(RollingText::paintedArea(rects[1]))) {
        m_percent->paint(painter, rects[1], Qt::AlignRight | Qt::AlignVCenter, headerFont(), secondary);
    }
    if (dirty.intersects(f.bar)) m_bar->paint(painter, f.bar, ViewTheme::withOpacity(ViewTheme::accent(), 0.75));
    // Both amounts share one test because setContent asks for the whole footer when either
    // changes.
    if (dirty.intersects(f.footer)) {
        FittedText::fit(footerFont(), texts.used, rects[2].width()).draw(painter, rects[2], leading, secondary);
        FittedText::fit(footerFont(), texts.free, rects[3].width())
            .draw(painter, rects[3], Qt::AlignRight | Qt::AlignVCenter, secondary);
    }
}

}  // namespace vantle
