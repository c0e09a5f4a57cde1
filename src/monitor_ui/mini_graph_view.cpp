#include "monitor_ui/mini_graph_view.h"

#include "ui_kit/accessible_description.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/view_theme.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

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
    // As a path, as one stroke of the whole line is drawn: Qt takes another
    // way for a polyline, and for a single segment its pixels differ.
    const auto stroke = [&](QList<QPointF>::const_iterator first, QList<QPointF>::const_iterator last) {
        QPainterPath line(*first);
        for (auto point = first + 1; point <= last; ++point) line.lineTo(*point);
        painter.strokePath(line, pen);
    };
    painter.save();
    // Qt rasterizes a long antialiased stroke in bands that it starts over
    // whenever one holds too many cells, so a graph's line costs far more than
    // its pixels. Strips a few dozen device pixels wide rasterize at once. Each
    // strip strokes the points that reach into it plus a margin wider than the
    // pen and its joins, clipped to whole device pixels: every pixel gets
    // exactly the segments and joins it gets in one stroke of the whole line.
    constexpr int kStripPixels = 64;
    const QTransform device = painter.deviceTransform();
    const double margin = pen.widthF() + 2;
    const double scale = device.m11();
    const double left = points.first().x() - margin;
    const double right = points.last().x() + margin;
    // Sparse points stay whole: a strip holding a single segment would take
    // Qt's way for lines, whose pixels differ.
    const double spacing = (points.last().x() - points.first().x()) / double(points.size() - 1) * scale;
    if (device.type() > QTransform::TxScale || scale <= 0 || (right - left) * scale <= 2 * kStripPixels ||
        spacing > kStripPixels / 4) {
        stroke(points.cbegin(), points.cend() - 1);
        painter.restore();
        return;
    }
    const auto toLogical = [&](double deviceX) { return (deviceX - device.dx()) / scale; };
    const auto firstAtOrRightOf = [&](double x) {
        return std::lower_bound(points.cbegin(), points.cend(), x,
                                [](const QPointF& p, double v) { return p.x() < v; });
    };
    const QRectF bounds = QPolygonF(points).boundingRect().adjusted(-margin, -margin, margin, margin);
    for (double deviceX = std::floor(left * scale + device.dx()); toLogical(deviceX) < right; deviceX += kStripPixels) {
        const double from = toLogical(deviceX);
        const double to = toLogical(deviceX + kStripPixels);
        // The last point left of the strip's margin, the first right of it.
        const auto first = std::max(points.cbegin(), firstAtOrRightOf(from - margin) - 1);
        const auto last = std::min(points.cend() - 1, firstAtOrRightOf(to + margin));
        if (last <= first) continue;
        painter.setClipRect(QRectF(from, bounds.top(), to - from, bounds.height()));
        stroke(first, last);
    }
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
    pen.setMiterLimit(10);
    // Qt's raster engine splits every large fill over the global thread pool
    // and waits for the pieces; for the line's many thin spans the hand-offs
    // cost more than the drawing. Drawn from one of the pool's own threads
    // (while this one waits), the fills run in place: one hand-off in all.
    // With no thread free at once it is drawn here, as usual.
    QSemaphore done;
    const bool handedOff = QThreadPool::globalInstance()->tryStart([&] {
        strokeLine(painter, geometry.points, pen);
        done.release();
    });
    if (handedOff) {
        done.acquire();
    } else {
        strokeLine(painter, geometry.points, pen);
    }
}

}  // namespace vantle
