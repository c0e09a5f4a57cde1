#include "monitor_ui/mini_graph_view.h"

#include "ui_kit/reading_text.h"
#include "ui_kit/view_theme.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>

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

MiniGraphView::MiniGraphView(const QList<double>& history, const QColor& color, double maxValue, QWidget* parent)
    : QWidget(parent), m_history(history), m_color(color), m_maxValue(maxValue) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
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
        painter.strokePath(geometry.line, pen);
        done.release();
    });
    if (handedOff) {
        done.acquire();
    } else {
        painter.strokePath(geometry.line, pen);
    }
}

}  // namespace vantle
