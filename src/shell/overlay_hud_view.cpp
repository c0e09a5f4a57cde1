/*
 * Measures four columns of readings and paints them on a rounded plate. Sizing, masking and
 * painting all go through layout(), which reads the monitors afresh and measures the formatted
 * texts, so each fits the values of that moment. A change in a followed value reshapes the window
 * and then schedules a paint; a resize reshapes it too. The view keeps references to both
 * monitors, so they have to outlive it.
 */
#include "shell/overlay_hud_view.h"

#include "foundation/snapshot_part.h"
#include "sampling/cpu_monitor.h"
#include "sampling/gpu_monitor.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/ui_metrics.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vantle {

namespace {

QString formatted(const char* format, double value) {
    return std::isfinite(value) ? QString::asprintf(format, value) : QStringLiteral("—");
}

// A load of 130 becomes 100. Infinity goes through unchanged, since std::min would turn it into a
// plausible 100 and formatted() could no longer show the dash.
double capped(double load) { return std::isfinite(load) ? std::min(load, 100.0) : load; }

QFont valueFont() { return UIMetrics::environmentDefault().font(FontRole::headline, QFont::Bold); }

QFont labelFont() {
    QFont font = UIMetrics::environmentDefault().font(FontRole::micro, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return font;
}

// The half-pixel inset puts the 1-pixel border on pixel centres, so the stroke stays inside the
// plate and is not smeared over two rows.
QPainterPath plateOutline(const QRect& plate) {
    QPainterPath outline;
    outline.addRoundedRect(QRectF(plate).adjusted(0.5, 0.5, -0.5, -0.5), OverlayHUDView::kCornerRadius,
                           OverlayHUDView::kCornerRadius);
    return outline;
}

// A secondary label on a dark plate.
const QColor kSecondary(235, 235, 245, 153);

}  // namespace

struct OverlayHUDView::Layout {
    std::array<QString, 4> values;
    std::array<int, 4> widths{};
    int valueHeight = 0;
    int labelHeight = 0;
    QSize plate;
};

OverlayHUDView::OverlayHUDView(CPUMonitor& cpu, GPUMonitor& gpu, QWidget* parent)
    : QWidget(parent), m_cpu(cpu), m_gpu(gpu) {
    // The shape is redone with each repaint because a new text can change the plate's width, as
    // from 9% to 10%, and an old mask would cut the wider plate.
    const auto repaint = [this] {
        updateShape();
        update();
    };
    // The tuple names the CPU values that layout() reads; a further CPU reading on the plate has
    // to join it for its changes to count here.
    SnapshotPart::follow(
        m_cpu, this,
        [](const CPUSnapshot& s) { return std::tuple(s.totalUsage, s.temperature, s.memoryUsedGB, s.memoryFreeGB); },
        repaint);
    SnapshotPart::follow(
        m_gpu, this, [](const GPUSnapshot& s) { return s.usage; }, repaint);
}

std::array<QString, 4> OverlayHUDView::valueTexts(double cpuLoad, double gpuLoad, double temperature, double usedGB,
                                                  double freeGB) {
    // Used and free memory share one text, so one unknown half replaces the whole text with the
    // dash.
    const bool memoryKnown = std::isfinite(usedGB) && std::isfinite(freeGB);
    return {formatted("%.0f%%", capped(cpuLoad)), formatted("%.0f%%", capped(gpuLoad)), formatted("%.0f°", temperature),
            memoryKnown ? QString::asprintf("%.1f/%.1fGB", usedGB, freeGB) : QStringLiteral("—")};
}

OverlayHUDView::Layout OverlayHUDView::layout() const {
    Layout out;
    out.values = valueTexts(m_cpu.totalUsage(), m_gpu.usage(), m_cpu.temperature(), m_cpu.memoryUsedGB(),
                            m_cpu.memoryFreeGB());
    const QFontMetrics valueMetrics(valueFont());
    const QFontMetrics labelMetrics(labelFont());
    out.valueHeight = valueMetrics.height();
    out.labelHeight = labelMetrics.height();
    // Four columns have three gaps: 2 * 12 + 14 * 3 = 66 before the column widths are added, each
    // the wider of value and label.
    int width = 2 * kHorizontalPadding + kColumnSpacing * (static_cast<int>(kLabels.size()) - 1);
    for (size_t i = 0; i < kLabels.size(); ++i) {
        out.widths[i] = std::max(valueMetrics.horizontalAdvance(out.values[i]),
                                 labelMetrics.horizontalAdvance(QString::fromLatin1(kLabels[i])));
        width += out.widths[i];
    }
    // The 1 is the pixel between value and label; paintEvent adds the same 1 when it places the
    // label, so the two must change together.
    out.plate = QSize(width, 2 * kVerticalPadding + out.valueHeight + 1 + out.labelHeight);
    return out;
}

QSize OverlayHUDView::sizeHint() const { return layout().plate; }

QRect OverlayHUDView::plateRect(const Layout& parts) const {
    QRect plate(QPoint(), parts.plate);
    plate.moveCenter(rect().center());
    return plate;
}

void OverlayHUDView::updateShape() {
    if (window()->testAttribute(Qt::WA_TranslucentBackground)) return;
    // The mask is in window coordinates while the plate is in this widget's, hence the shift by
    // the widget's position in the window.
    const QRect plate = plateRect(layout()).translated(mapTo(window(), QPoint()));
    window()->setMask(QRegion(plateOutline(plate).toFillPolygon().toPolygon()));
}

void OverlayHUDView::resizeEvent(QResizeEvent* event) {
    updateShape();
    QWidget::resizeEvent(event);
}

void OverlayHUDView::paintEvent(QPaintEvent*) {
    const Layout parts = layout();
    const QRect plate = plateRect(parts);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An opaque window has nothing below the plate to blend with: black stands in.
    if (!window()->testAttribute(Qt::WA_TranslucentBackground)) painter.fillRect(rect(), Qt::black);
    const QPainterPath outline = plateOutline(plate);
    painter.fillPath(outline, QColor(0, 0, 0, qRound(0.55 * 255)));
    painter.setPen(QPen(QColor(255, 255, 255, qRound(0.12 * 255)), 1));
    painter.drawPath(outline);

    // Same order as kLabels. Loads are capped as in their texts, and the GPU load shares the CPU's
    // colour scale.
    const std::array<QColor, 4> colors{
        UICustomizationStore::cpuColor(capped(m_cpu.totalUsage())),
        UICustomizationStore::cpuColor(capped(m_gpu.usage())),
        UICustomizationStore::temperatureColor(m_cpu.temperature()),
        kSecondary,
    };
    int x = plate.left() + kHorizontalPadding;
    const int top = plate.top() + kVerticalPadding;
    for (size_t i = 0; i < kLabels.size(); ++i) {
        const int width = parts.widths[i];
        painter.setFont(valueFont());
        painter.setPen(colors[i]);
        painter.drawText(QRect(x, top, width, parts.valueHeight), Qt::AlignCenter, parts.values[i]);
        painter.setFont(labelFont());
        painter.setPen(QColor(255, 255, 255, qRound(0.6 * 255)));
        painter.drawText(QRect(x, top + parts.valueHeight + 1, width, parts.labelHeight), Qt::AlignCenter,
                         QString::fromLatin1(kLabels[i]));
        x += width + kColumnSpacing;
    }
}

}  // namespace vantle
