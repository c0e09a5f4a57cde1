/*
 * Paints the desktop widget by hand: a dark plate, a header with the name on the left and the
 * weather on the right, the reading, and the processor. New readings only request a repaint;
 * paintEvent() fetches the current values and has textsFor() turn them into strings. It measures
 * the rows first, then places them downwards by advancing y.
 */
#include "lab_ui/lab_desktop_widget_view.h"

#include "foundation/number_text.h"
#include "foundation/snapshot_part.h"
#include "sampling/cpu_monitor.h"
#include "sampling/thermal_weather.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <tuple>

namespace vantle {

namespace {

// Pixel sizes do not follow the screen's DPI as point sizes do, so the text keeps its proportion
// to the fixed widget size.
QFont sizedFont(int pixels, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

const QColor kPlate(0, 0, 0, 217);  // black at 85 %
const QColor kPrimary(255, 255, 255);
// An alpha of 153 out of 255 is 60 % opacity.
const QColor kSecondary(235, 235, 245, 153);
const QColor kOrange(255, 149, 0);

}  // namespace

LabDesktopWidgetView::LabDesktopWidgetView(CPUMonitor& cpu, QWidget* parent) : QWidget(parent), m_cpu(cpu) {
    setFixedSize(kWidth, kHeight);
    SnapshotPart::follow(
        m_cpu, this, [](const CPUSnapshot& s) { return std::tuple(s.temperature, s.totalUsage, s.cpuName); },
        [this] { update(); });
}

// Both numbers are shown without decimals: 61.6 degrees and a load of 7.2 read "62°C  ·  CPU 7%".
LabDesktopWidgetView::Texts LabDesktopWidgetView::textsFor(double temperature, double cpuLoad,
                                                           ThermalWeatherKind weather, const QString& processor) {
    return {glyph(weather).toString() + QLatin1Char(' ') + title(weather),
            NumberText::fixed(temperature, 0) + QStringLiteral("°C  ·  CPU ") + NumberText::fixed(cpuLoad, 0) +
                QLatin1Char('%'),
            processor};
}

void LabDesktopWidgetView::paintEvent(QPaintEvent*) {
    const Texts texts = textsFor(m_cpu.temperature(), m_cpu.totalUsage(), ThermalWeather::current(), m_cpu.cpuName());
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Without a compositor the window cannot be see-through: the plate is whole.
    painter.fillRect(rect(), window()->testAttribute(Qt::WA_TranslucentBackground) ? kPlate : QColor(Qt::black));

    const QFont brand = sizedFont(10, QFont::Bold);
    const QFont weather = sizedFont(11, QFont::DemiBold);
    const QFont reading = sizedFont(16, QFont::DemiBold);
    const QFont processor = sizedFont(9, QFont::Normal);
    // Two fonts share the header row, so the taller one sets its height.
    const int headerHeight = std::max(QFontMetrics(brand).height(), QFontMetrics(weather).height());
    const int readingHeight = QFontMetrics(reading).height();
    const int processorHeight = QFontMetrics(processor).height();
    const int stackHeight = headerHeight + kRowSpacing + readingHeight + kRowSpacing + processorHeight;
    const QRect inner = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // Centres the stack: 60 pixels of rows in 80 start 10 down. If the rows are taller than the
    // space, the offset stays 0 and the overflow goes to the bottom instead of above the padding.
    int y = inner.top() + std::max(0, (inner.height() - stackHeight) / 2);

    const QRect header(inner.left(), y, inner.width(), headerHeight);
    painter.setFont(brand);
    painter.setPen(kOrange);
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vantle"));
    painter.setFont(weather);
    painter.setPen(kPrimary);
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, texts.weather);
    y += headerHeight + kRowSpacing;

    // The pen is still kPrimary from the weather text, so the reading is white too.
    painter.setFont(reading);
    painter.drawText(QRect(inner.left(), y, inner.width(), readingHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     texts.reading);
    y += readingHeight + kRowSpacing;

    painter.setFont(processor);
    painter.setPen(kSecondary);
    // A long processor name is cut with an ellipsis at the inner width. It has to be measured in
    // the font it is drawn with, or the cut would fall in the wrong place.
    const QString name = QFontMetrics(processor).elidedText(texts.processor, Qt::ElideRight, inner.width());
    painter.drawText(QRect(inner.left(), y, inner.width(), processorHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
}

}  // namespace vantle
