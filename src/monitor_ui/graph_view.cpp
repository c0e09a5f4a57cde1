/*
 * Passes history and colour to MiniGraphView with its scale fixed at 100.
 */
#include "monitor_ui/graph_view.h"

namespace vantle {

GraphView::GraphView(const QList<double>& history, const QColor& color, QWidget* parent)
    : MiniGraphView(history, color, 100, parent) {}

}  // namespace vantle
