#include "monitor_ui/mini_graph_view.h"

#include "ui_kit/accessible_description.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/view_theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vantle {

double MiniGraphView::effectiveMaximum(double maxValue) { return maxValue > 1 ? maxValue : 1; }

MiniGraphView::Geometry MiniGraphView::geometryFor(const QList<double>& history, double maxValue, const QSizeF& size) {
    Geometry geometry;
    if (history.isEmpty()) return geometry;
    const double top = effectiveMaximum(maxValue);
    const double w = size.width();
    const double h = size.height();
    const double step = w / double(std::max<qsizetype>(history.size(), 2) - 1);
    geometry.points.reserve(history.size());
    for (qsizetype i = 0; i < history.size(); ++i) {
        const double value = std::clamp(ReadingText::drawable(history[i]), 0.0, top);
        geometry.points.append(QPointF(step * double(i), h - h * (value / top)));
    }
    geometry.area.moveTo(geometry.points.first().x(), h);
    geometry.line.moveTo(geometry.points.first());
    for (qsizetype i = 0; i < geometry.points.size(); ++i) {
        geometry.area.lineTo(geometry.points[i]);
        if (i > 0) geometry.line.lineTo(geometry.points[i]);
    }
    geometry.area.lineTo(geometry.points.last().x(), h);
    geometry.area.closeSubpath();
    return geometry;
}

void MiniGraphView::strokeLine(QPainter& painter, const QList<QPointF>& points, const QPen& pen) {
    if (points.size() < 2) return;
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0) {
        QPainterPath line(points.first());
        for (qsizetype i = 1; i < points.size(); ++i) line.lineTo(points[i]);
        painter.strokePath(line, pen);
        return;
    }
    // Qt's stroker and antialiasing rasterizer take about half a millisecond
    // for a sparkline's ninety short segments, far more than its few hundred
    // pixels. Each pixel here is covered as far as its centre lies within
    // half the pen's width of the nearest segment, with a pixel's ramp:
    // joins round, ends flat, nothing covered twice where segments meet.
    QList<QPointF> at;
    at.reserve(points.size());
    for (const QPointF& point : points) at.append(device.map(point));
    const double half = pen.widthF() * device.m11() / 2;
    const QRect area = QPolygonF(at).boundingRect().adjusted(-half - 1, -half - 1, half + 1, half + 1).toAlignedRect();
    const int width = area.width();
    const int height = area.height();
    // Two by two samples a pixel, each the nearest segment's: where segments
    // crowd within a pixel (two samples a pixel in a sparkline) they cover
    // it together, as one stroke of the whole line does.
    constexpr int kSamples = 2;
    const int columns = width * kSamples;
    const int rows = height * kSamples;
    std::vector<float> coverage(size_t(columns) * size_t(rows), 0.f);
    // A sample farther than this from every segment stays uncovered.
    const double reach = half * kSamples + 0.5;
    const qsizetype last = at.size() - 2;
    for (qsizetype i = 0; i <= last; ++i) {
        const QPointF a = (at[i] - area.topLeft()) * kSamples;
        const QPointF d = (at[i + 1] - at[i]) * kSamples;
        const double length2 = QPointF::dotProduct(d, d);
        const int left = std::max(0, int(std::floor(std::min(a.x(), a.x() + d.x()) - reach)));
        const int right = std::min(columns - 1, int(std::ceil(std::max(a.x(), a.x() + d.x()) + reach)));
        const int top = std::max(0, int(std::floor(std::min(a.y(), a.y() + d.y()) - reach)));
        const int bottom = std::min(rows - 1, int(std::ceil(std::max(a.y(), a.y() + d.y()) + reach)));
        for (int y = top; y <= bottom; ++y) {
            float* row = coverage.data() + size_t(y) * size_t(columns);
            for (int x = left; x <= right; ++x) {
                const QPointF centre(x + 0.5 - a.x(), y + 0.5 - a.y());
                double t = length2 > 0 ? QPointF::dotProduct(centre, d) / length2 : 0;
                // The line's own ends are cut square.
                if ((i == 0 && t < 0) || (i == last && t > 1)) continue;
                t = std::clamp(t, 0.0, 1.0);
                const QPointF off = centre - d * t;
                const double distance2 = QPointF::dotProduct(off, off);
                if (distance2 >= reach * reach) continue;
                const float covered = float(std::min(reach - std::sqrt(distance2), 1.0));
                row[x] = std::max(row[x], covered);
            }
        }
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const QColor colour = pen.color();
    const double alpha = colour.alphaF();
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float* samples = coverage.data() + size_t(y) * kSamples * size_t(columns);
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (int row = 0; row < kSamples; ++row) {
                for (int column = 0; column < kSamples; ++column) sum += samples[row * columns + x * kSamples + column];
            }
            const float covered = sum / (kSamples * kSamples);
            out[x] = covered > 0 ? qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(),
                                                      int(std::lround(255 * alpha * covered))))
                                 : 0;
        }
    }
    // Onto the device's pixels as they are, whatever the ratio.
    painter.save();
    painter.setWorldTransform(QTransform::fromTranslate(area.x(), area.y()) *
                              (painter.worldTransform().inverted() * device).inverted());
    painter.drawImage(QPointF(0, 0), image);
    painter.restore();
}

MiniGraphView::MiniGraphView(const QList<double>& history, const QColor& color, double maxValue, QWidget* parent)
    : QWidget(parent), m_history(history), m_color(color), m_maxValue(maxValue) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Named after what it stands in: the section, the block or the panel around it.
    AccessibleDescription::describe(this, AccessibleDescription::Role::graph,
                                    [this] { return AccessibleDescription::enclosingLabel(this); });
}

void MiniGraphView::setHistory(const QList<double>& history) {
    m_history = history;
    update();
}

void MiniGraphView::setColor(const QColor& color) {
    m_color = color;
    update();
}

void MiniGraphView::setMaxValue(double maxValue) {
    m_maxValue = maxValue;
    update();
}

void MiniGraphView::paintEvent(QPaintEvent*) {
    const Geometry geometry = geometryFor(m_history, m_maxValue, size());
    if (geometry.points.isEmpty()) return;
    QPainter painter(this);
    // The area's top edge lies under the line, which is antialiased; the
    // area is not: its antialiased fill cost five times the rest of the graph.
    painter.fillPath(geometry.area, ViewTheme::withOpacity(m_color, kAreaOpacity));
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ViewTheme::withOpacity(m_color, kLineOpacity), kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    strokeLine(painter, geometry.points, pen);
}

}  // namespace vantle
