#include "monitor_ui/graph_view.h"
#include "monitor_ui/mini_graph_view.h"
#include "monitor_ui/power_graph_view.h"

#include "support/image_checks.h"
#include "support/view_test_support.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::inf;
using test::nan;

// The corners of a path, without repeats of the same point in a row.
QList<QPointF> corners(const QPainterPath& path) {
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPointF p = path.elementAt(i);
        if (points.isEmpty() || points.last() != p) points.append(p);
    }
    return points;
}

TEST(GraphGeometry, SamplesSpanTheWidthAndScaleToTheMaximum) {
    struct Case {
        const char* name;
        QList<double> history;
        double maxValue;
        QSizeF size;
        QList<QPointF> points;
    };
    const Case cases[] = {
        {"empty", {}, 100, {100, 20}, {}},
        {"one sample sits at the left edge", {50}, 100, {100, 20}, {{0, 10}}},
        {"two samples run edge to edge", {50, 100}, 100, {100, 20}, {{0, 10}, {100, 0}}},
        {"evenly spaced", {0, 25, 75}, 100, {90, 40}, {{0, 40}, {45, 30}, {90, 10}}},
        {"clamped to the frame", {-5, 150}, 100, {100, 20}, {{0, 20}, {100, 0}}},
        {"a maximum below 1 scales to 1", {1, 0.5}, 0.5, {10, 10}, {{0, 0}, {10, 5}}},
        {"watts against their own top", {15, 30, 45}, 30, {60, 30}, {{0, 15}, {30, 0}, {60, 0}}},
        {"no finite number lies on the bottom", {nan, inf, -inf}, 100, {20, 10}, {{0, 10}, {10, 10}, {20, 10}}},
        {"no maximum at all", {0.5}, nan, {10, 10}, {{0, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MiniGraphView::Geometry g = MiniGraphView::geometryFor(c.history, c.maxValue, c.size);
        EXPECT_EQ(g.points, c.points);
        if (c.points.isEmpty()) {
            EXPECT_TRUE(g.area.isEmpty());
            EXPECT_TRUE(g.line.isEmpty());
            continue;
        }
        // The line goes through every point; the area drops from the first and
        // last point to the bottom edge and closes.
        EXPECT_EQ(corners(g.line), corners([&] {
                      QPainterPath expected(c.points.first());
                      for (const QPointF& p : c.points) expected.lineTo(p);
                      return expected;
                  }()));
        QPainterPath area(QPointF(c.points.first().x(), c.size.height()));
        for (const QPointF& p : c.points) area.lineTo(p);
        area.lineTo(c.points.last().x(), c.size.height());
        area.closeSubpath();
        EXPECT_EQ(corners(g.area), corners(area));
    }
}

TEST(GraphGeometry, TheWrappersGiveTheirMaximum) {
    EXPECT_EQ(GraphView({50, 100}, Qt::red).maxValue(), 100);
    PowerGraphView power({15}, Qt::red, 30);
    EXPECT_EQ(power.maxWatts(), 30);
    const MiniGraphView::Geometry g = MiniGraphView::geometryFor(power.history(), power.maxWatts(), {40, 20});
    EXPECT_EQ(g.points, QList<QPointF>{QPointF(0, 10)});
}

TEST(GraphRendering, TheLineOverAFaintAreaAndNothingAbove) {
    GraphView graph({50, 100}, QColor(Qt::red));
    graph.resize(100, 20);
    const QImage image = test::render(graph);
    // The line runs from (0, 10) to (100, 0): through (50, 5).
    const QColor onLine = image.pixelColor(50, 5);
    EXPECT_GT(onLine.red(), 200);
    EXPECT_LT(onLine.green(), 120);
    EXPECT_TRUE(test::near(image.pixelColor(50, 15), test::over(test::withAlpha(Qt::red, 0.16), Qt::white)));
    EXPECT_EQ(image.pixelColor(50, 1), QColor(Qt::white));

    MiniGraphView empty({}, Qt::red);
    empty.resize(100, 20);
    const QImage blank = test::render(empty);
    for (int x = 0; x < 100; x += 7) EXPECT_EQ(blank.pixelColor(x, 19), QColor(Qt::white));
}

// How much of the pen each pixel took, from 0 (white) to 1 (the pen's colour), row by row.
struct Ink {
    int width = 0;
    std::vector<double> pixels;

    double total() const {
        double sum = 0;
        for (double ink : pixels) sum += ink;
        return sum;
    }
    // Where a column's ink lies (its weighted mean row), -1 for a column nearly without ink.
    double centre(int column) const {
        double sum = 0, weighted = 0;
        for (size_t i = size_t(column); i < pixels.size(); i += size_t(width)) {
            sum += pixels[i];
            weighted += pixels[i] * double(i / size_t(width));
        }
        return sum < 0.5 ? -1 : weighted / sum;
    }
};

Ink inkOf(const QImage& image, const QColor& pen) {
    Ink ink{image.width(), {}};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink.pixels.push_back((255 - qGreen(image.pixel(x, y))) / (255.0 - pen.green()));
        }
    }
    return ink;
}

TEST(GraphRendering, TheLineCoversWhatQtsStrokeOfTheWholeLineCovers) {
    // Steady, spiky and dense (the header's sparkline: two samples a pixel)
    // histories, at whole and fractional pixel ratios, placed off the origin
    // as a widget in its window is.
    QList<double> steady, spiky, dense;
    for (int i = 0; i < 90; ++i) {
        steady.append(4 + (i * 7 % 5) * 0.6);
        spiky.append(i % 9 == 0 ? 95 : 3 + (i * 13 % 11));
        dense.append(20 + (i * 37 % 23) * 3);
    }
    struct Case {
        const char* name;
        QList<double> history;
        QSize size;
        double ratio;
        QPointF offset;
    };
    const Case cases[] = {
        {"steady", steady, {330, 60}, 1, {12, 40}},        {"spiky", spiky, {330, 60}, 1, {12, 40}},
        {"spiky at 2x", spiky, {330, 60}, 2, {13, 41}},    {"spiky at 1.5x", spiky, {330, 60}, 1.5, {13, 41}},
        {"dense sparkline", dense, {44, 14}, 1, {300, 9}}, {"dense sparkline at 2x", dense, {44, 14}, 2, {301, 9}},
        {"two samples", {10, 90}, {330, 60}, 1, {0, 0}},   {"a few samples", {10, 90, 40, 60, 5}, {330, 60}, 1, {0, 0}},
    };
    const QColor colour(40, 160, 90, 230);
    QPen pen(colour, MiniGraphView::kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MiniGraphView::Geometry geometry = MiniGraphView::geometryFor(c.history, 100, c.size);
        const auto draw = [&](auto stroke) {
            QImage image((QSizeF(c.size) * c.ratio + QSizeF(400, 120) * c.ratio).toSize(), QImage::Format_RGB32);
            image.setDevicePixelRatio(c.ratio);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.translate(c.offset);
            painter.setRenderHint(QPainter::Antialiasing);
            stroke(painter);
            return image;
        };
        const Ink qt = inkOf(draw([&](QPainter& p) { p.strokePath(geometry.line, pen); }), colour);
        const Ink ours = inkOf(draw([&](QPainter& p) { MiniGraphView::strokeLine(p, geometry.points, pen); }), colour);
        // As much ink in all (a line as wide, drawn once where segments meet),
        // in the same place column by column (Qt's own coverage of a join
        // is off by up to half a pixel's worth: no pixel-for-pixel match).
        ASSERT_GT(qt.total(), 0);
        EXPECT_NEAR(ours.total() / qt.total(), 1, 0.08);
        double apart = 0, farthest = 0;
        int columns = 0;
        for (int x = 0; x < qt.width; ++x) {
            const double qtCentre = qt.centre(x);
            const double ourCentre = ours.centre(x);
            EXPECT_EQ(qtCentre < 0, ourCentre < 0) << "column " << x;
            if (qtCentre < 0 || ourCentre < 0) continue;
            apart += std::abs(qtCentre - ourCentre);
            farthest = std::max(farthest, std::abs(qtCentre - ourCentre));
            ++columns;
        }
        ASSERT_GT(columns, 0);
        EXPECT_LT(apart / columns, 0.15);
        EXPECT_LT(farthest, 1.0);
    }
}

}  // namespace
}  // namespace vantle
