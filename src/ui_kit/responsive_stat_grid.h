#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace vantle {

// Stat cells in as many columns of at least the metrics' statCellMin (times
// their text's growth, UIMetrics::textGrowth) as fit
// (at least one), sharing the width evenly; no gap between columns, 8 points
// between rows. Follows the metrics of the MetricsReader above it.
class ResponsiveStatGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowSpacing = 8;

    explicit ResponsiveStatGrid(QWidget* parent = nullptr);

    void addCell(QWidget* cell);
    int columnCount() const { return columnsFor(width(), minimumCellWidth()); }
    static int columnsFor(double width, double minimumCellWidth);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double minimumCellWidth() const;
    QList<QWidget*> cells() const;
    // Height of each row at this width, laid out or not.
    QList<int> rowHeights(int width) const;
    void placeCells();

    QList<QPointer<QWidget>> m_cells;
};

}  // namespace vantle
