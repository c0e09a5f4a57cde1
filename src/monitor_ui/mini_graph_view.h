#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

class QPainter;
class QPen;

namespace vantle {

// A sparkline: the samples (oldest first) from the left edge to the right,
// scaled so `maxValue` touches the top, as a line over a faint area. It has
// no size of its own and fills the frame it is given.
class MiniGraphView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAreaOpacity = 0.16;
    static constexpr double kLineOpacity = 0.9;
    static constexpr double kLineWidth = 1.4;

    struct Geometry {
        QList<QPointF> points;
        QPainterPath area;
        QPainterPath line;
    };
    // The points and paths of a history in a frame; empty without samples.
    // A maximum of 1 or less scales to 1; samples are clamped to the frame,
    // and a sample that is not a finite number lies on the bottom edge.
    static Geometry geometryFor(const QList<double>& history, double maxValue, const QSizeF& size);
    static double effectiveMaximum(double maxValue);
    // Strokes the polyline through `points` with `pen`'s colour and width,
    // antialiased, round at the joins and flat at the ends, as Qt's stroke
    // of the whole line covers it (within a pixel's ramp).
    static void strokeLine(QPainter& painter, const QList<QPointF>& points, const QPen& pen);

    explicit MiniGraphView(const QList<double>& history = {}, const QColor& color = QColor(), double maxValue = 100,
                           QWidget* parent = nullptr);

    const QList<double>& history() const { return m_history; }
    const QColor& color() const { return m_color; }
    double maxValue() const { return m_maxValue; }
    void setHistory(const QList<double>& history);
    void setColor(const QColor& color);
    void setMaxValue(double maxValue);

    QSize sizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<double> m_history;
    QColor m_color;
    double m_maxValue;
};

}  // namespace vantle
