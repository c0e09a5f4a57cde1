#pragma once

#include "monitor_ui/mini_graph_view.h"

namespace vantle {

// A sparkline of percentages: the top edge is 100.
class GraphView : public MiniGraphView {
    Q_OBJECT
public:
    explicit GraphView(const QList<double>& history = {}, const QColor& color = QColor(), QWidget* parent = nullptr);
};

}  // namespace vantle
