#pragma once

#include "monitor_ui/mini_graph_view.h"

namespace vantle {

// A sparkline of watts: the top edge is the wattage the caller gives.
class PowerGraphView : public MiniGraphView {
    Q_OBJECT
public:
    PowerGraphView(const QList<double>& history, const QColor& color, double maxWatts, QWidget* parent = nullptr);

    double maxWatts() const { return maxValue(); }
    void setMaxWatts(double maxWatts) { setMaxValue(maxWatts); }
};

}  // namespace vantle
