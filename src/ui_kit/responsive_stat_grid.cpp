/*
 * Arranges cells in equal columns, as many as the width allows, each row as high as its tallest
 * cell. columnsFor() and rowHeights() serve both the size hints and placeCells(), so the height
 * told to a layout matches the one used at that width. Cells are placed again after one is added,
 * after a resize, and on events that can change the cells or the metrics. Hidden and destroyed
 * cells take no place, and later ones move up.
 */
#include "ui_kit/responsive_stat_grid.h"

#include "ui_kit/ui_metrics.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace vantle {

ResponsiveStatGrid::ResponsiveStatGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ResponsiveStatGrid::addCell(QWidget* cell) {
    cell->setParent(this);
    m_cells.append(cell);
    // A widget becomes invisible when its parent changes, so it has to be shown again, or cells()
    // would leave it out.
    cell->show();
    updateGeometry();
    placeCells();
}

int ResponsiveStatGrid::columnsFor(double width, double minimumCellWidth) {
    // Written as negated comparisons so that NaN also gives one column. The result is at least 1,
    // which the callers rely on when they divide by it.
    if (!(width > 0) || !(minimumCellWidth > 0)) return 1;
    return std::max(1, static_cast<int>(std::floor(width / minimumCellWidth)));
}

double ResponsiveStatGrid::minimumCellWidth() const {
    // A cell holds figures in the desktop's text: a larger text needs wider cells.
    const UIMetrics metrics = UIMetrics::of(this);
    return metrics.statCellMin * metrics.textGrowth();
}

QList<QWidget*> ResponsiveStatGrid::cells() const {
    QList<QWidget*> alive;
    for (const QPointer<QWidget>& cell : m_cells) {
        // isHidden() and not isVisible(): while the grid itself is not on show its cells are not
        // visible either, yet they must count in the size hints.
        if (cell && !cell->isHidden()) alive.append(cell);
    }
    return alive;
}

QList<int> ResponsiveStatGrid::rowHeights(int width) const {
    const QList<QWidget*> shown = cells();
    const int columns = columnsFor(width, minimumCellWidth());
    const int columnWidth = std::max(1, width / columns);
    // The division rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows, and no cells give
    // none.
    QList<int> heights((shown.size() + columns - 1) / columns, 0);
    for (int i = 0; i < shown.size(); ++i) {
        QWidget* cell = shown[i];
        const int wanted = cell->hasHeightForWidth() ? cell->heightForWidth(columnWidth) : cell->sizeHint().height();
        // The wanted height is first raised to the cell's minimum hint, then held between its set
        // minimum and maximum, so set limits win over hints.
        const int h = std::clamp(std::max(wanted, cell->minimumSizeHint().height()), cell->minimumHeight(),
                                 cell->maximumHeight());
        heights[i / columns] = std::max(heights[i / columns], h);
    }
    return heights;
}

int ResponsiveStatGrid::heightForWidth(int width) const {
    const QList<int> heights = rowHeights(width);
    int total = 0;
    for (int h : heights) total += h;
    // Spacing stands only between rows; the lower bound of 0 keeps an empty grid from counting
    // minus one gap.
    return total + kRowSpacing * std::max<int>(0, heights.size() - 1);
}

QSize ResponsiveStatGrid::sizeHint() const {
    // Asks for at most four cells side by side: 6 cells with a minimum of 100 want 400, which
    // gives 4 columns and 2 rows.
    const int width = static_cast<int>(std::ceil(minimumCellWidth())) *
                      std::max<int>(1, std::min<int>(cells().size(), 4));
    return {width, heightForWidth(width)};
}

QSize ResponsiveStatGrid::minimumSizeHint() const {
    const int width = static_cast<int>(std::ceil(minimumCellWidth()));
    return {width, heightForWidth(width)};
}

void ResponsiveStatGrid::placeCells() {
    const QList<QWidget*> shown = cells();
    const int columns = columnsFor(width(), minimumCellWidth());
    const QList<int> heights = rowHeights(width());
    // Columns share the width; the remainder pixels are split so the grid stays centred.
    const int columnWidth = std::max(1, width() / columns);
    // A width of 302 in 3 columns gives 100 each with 2 left over, so the grid starts at 1.
    const int left = (width() - columnWidth * columns) / 2;
    int top = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        if (column == 0 && row > 0) top += heights[row - 1] + kRowSpacing;
        shown[i]->setGeometry(left + column * columnWidth, top, columnWidth, heights[row]);
    }
}

bool ResponsiveStatGrid::event(QEvent* event) {
    // New metrics, a new place in the tree, or a cell that changed, left or hid.
    const QEvent::Type type = event->type();
    // The grid has no QLayout, so a cell's updateGeometry() arrives here as a LayoutRequest, and
    // this handler has to do the placing a layout would do.
    if (type == UIMetrics::changeEventType() || type == QEvent::ParentChange || type == QEvent::LayoutRequest ||
        type == QEvent::ChildRemoved) {
        updateGeometry();
        placeCells();
    }
    return QWidget::event(event);
}

void ResponsiveStatGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCells();
}

}  // namespace vantle
