/*
 * Draws one core's label, load bar and percentage in a single widget, limiting each repaint to
 * what changed. setCore() passes the load to the bar and to the rolling text, and asks for a full
 * repaint only when the label or the load colour differs. framesFor() is the one source of the
 * geometry, used both for painting and for working out the area a new percentage touches. The
 * frames of the last paint are cached, and setCore() has to drop them when the label changes.
 */
#include "monitor_ui/core_row.h"

#include "sampling/hardware_label_mapper.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/accessible_description.h"
#include "ui_kit/capsule_bar.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/rolling_text.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace vantle {

// With a width of 200 and texts 25 and 30 wide, the bar gets 200 - 25 - 30 - 16 = 129. It runs
// from 33 to 162, and the percentage starts at 170.
CoreRow::Frames CoreRow::framesFor(double width, double height, double labelWidth, double percentWidth) {
    const double label = std::clamp(labelWidth, kLabelMinimumWidth, kLabelMaximumWidth);
    const double percent = std::clamp(percentWidth, kPercentMinimumWidth, kPercentMaximumWidth);
    // In a row too narrow for the texts the bar shrinks to nothing and never gets a negative
    // width.
    const double bar = std::max(0.0, width - label - percent - 2 * kSpacing);
    const double barTop = (height - CapsuleBar::kHeight) / 2;
    return {QRectF(0, 0, label, height), QRectF(label + kSpacing, barTop, bar, CapsuleBar::kHeight),
            QRectF(width - percent, 0, percent, height)};
}

QString CoreRow::labelText(bool isEfficiency, int clusterIndex) {
    return HardwareLabelMapper::coreLabel(isEfficiency, clusterIndex);
}

QString CoreRow::percentText(double usage) { return ReadingText::format("%.0f%%", usage); }

CoreRow::CoreRow(const CoreInfo& core, int index, bool isEfficiency, int clusterIndex, QWidget* parent)
    : QWidget(parent), m_bar(new CapsuleBar(this)), m_percent(new RollingText(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCore(core, index, isEfficiency, clusterIndex);
    ViewTheme::follow(this);
    AccessibleDescription::describe(
        this, AccessibleDescription::Role::reading, [this] { return labelText(m_isEfficiency, m_clusterIndex); },
        [this] { return percentText(m_core.usage); });
}

void CoreRow::setCore(const CoreInfo& core, int index, bool isEfficiency, int clusterIndex) {
    const bool relabelled = isEfficiency != m_isEfficiency || clusterIndex != m_clusterIndex;
    // The cache is keyed by size, font and percentage but not by the label, so a new label has to
    // clear it here.
    if (relabelled) m_paintFrames.reset();
    // Compares the colours, not the loads, and has to run before m_core is overwritten.
    const bool recoloured = UICustomizationStore::cpuColor(core.usage) != UICustomizationStore::cpuColor(m_core.usage);
    m_core = core;
    m_index = index;
    m_isEfficiency = isEfficiency;
    m_clusterIndex = clusterIndex;
    // The bar and the percentage repaint what of them moves. A new clock
    // speed, which the row does not show, repaints nothing.
    m_bar->setPercent(core.usage);
    // Comes after the cluster fields are stored, because it measures the label made from them.
    setPercentText(percentText(core.usage));
    if (relabelled || recoloured) update();
}

void CoreRow::setPercentText(const QString& percent) {
    if (percent == m_percent->text()) return;
    // A percentage as wide as the last (the common case) repaints itself alone.
    const QFont font = this->font();
    // The frames with the old percentage, taken before the text is replaced.
    const Frames before = frames(font);
    const Frames after = framesFor(width(), height(),
                                   FittedText::advance(font, labelText(m_isEfficiency, m_clusterIndex)),
                                   FittedText::advance(font, percent));
    // The bar gives up what the percentage takes. Texts 20 and 26 wide are both held at 28 and
    // leave it alone, while going from 28 to 34 shortens it by 6; then no limited area is passed
    // on.
    if (after.bar != before.bar || after.label != before.label) {
        m_percent->setText(percent);
        return;
    }
    // The union covers both where the old text stands and where the new one will.
    m_percent->setText(percent,
                       RollingText::paintedArea(before.percent).united(RollingText::paintedArea(after.percent)));
}

// Hides QWidget::font(), so font() in this class means the caption font of the current metrics.
QFont CoreRow::font() const { return UIMetrics::of(this).font(FontRole::caption); }

int CoreRow::lineHeight() const { return int(FittedText::lineHeight(font())); }

CoreRow::Frames CoreRow::frames() const { return frames(font()); }

CoreRow::Frames CoreRow::frames(const QFont& font) const {
    return framesFor(width(), height(), FittedText::advance(font, labelText(m_isEfficiency, m_clusterIndex)),
                     FittedText::advance(font, m_percent->text()));
}

// Rebuilds the frames when a key differs, which spares measuring the texts at each animation
// frame. The reference points into m_paintFrames, which setCore() may reset, so don't keep it
// beyond the paint.
const CoreRow::Frames& CoreRow::paintFrames(const QFont& font) {
    const QString& percent = m_percent->text();
    if (!m_paintFrames || m_paintFrames->size != size() || m_paintFrames->font != font ||
        m_paintFrames->percent != percent) {
        m_paintFrames = PaintFrames{size(), font, percent, frames(font)};
    }
    return m_paintFrames->frames;
}

double CoreRow::barFraction() const { return m_bar->targetFraction(); }

QSize CoreRow::sizeHint() const {
    // 30 + 40 + 16 makes 86, and the 60 on top is the room for the bar: 146 in all.
    return {int(kLabelMaximumWidth + kPercentMaximumWidth + 2 * kSpacing) + 60, lineHeight()};
}

QSize CoreRow::minimumSizeHint() const {
    // Leaves no room for the bar: 22 + 28 + 16 = 66.
    return {int(kLabelMinimumWidth + kPercentMinimumWidth + 2 * kSpacing), lineHeight()};
}

void CoreRow::paintEvent(QPaintEvent* event) {
    // Most repaints are a frame of the bar's easing or of the percent's roll:
    // what lies outside them is not drawn again.
    const QRectF dirty = event->rect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = this->font();
    const Frames& f = paintFrames(font);
    if (dirty.intersects(f.label)) {
        const QColor labelColor = m_isEfficiency ? ThemePalette::blue() : ViewTheme::accent();
        FittedText::fit(font, labelText(m_isEfficiency, m_clusterIndex), f.label.width())
            .draw(painter, f.label, Qt::AlignLeft | Qt::AlignVCenter, ViewTheme::withOpacity(labelColor, 0.9));
    }
    // One pixel wider than the bar, so that a dirty area just touching its edge counts as well.
    if (dirty.intersects(f.bar.adjusted(-1, -1, 1, 1))) {
        m_bar->paint(painter, f.bar, ViewTheme::withOpacity(UICustomizationStore::cpuColor(m_core.usage), 0.9));
    }
    // The same paintedArea() that setPercentText() uses, so an area requested there is recognised
    // here.
    if (dirty.intersects(RollingText::paintedArea(f.percent))) {
        m_percent->paint(painter, f.percent, Qt::AlignRight | Qt::AlignVCenter, font, ViewTheme::secondaryText(this));
    }
}

}  // namespace vantle
