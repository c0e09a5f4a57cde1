/*
 * Hands everything to the mini graph, with the wattage as its maximum value.
 */
#include "monitor_ui/power_graph_view.h"

namespace vantle {

PowerGraphView::PowerGraphView(const QList<double>& history, const QColor& color, double maxWatts, QWidget* parent)
    : MiniGraphView(history, color, maxWatts, parent) {}

}  // namespace vantle
