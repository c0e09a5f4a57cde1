/*
 * Keeps a column of core rows in step with a list of cores. setCores() first drops surplus rows
 * from the end, then updates the remaining ones in place and appends what is missing, so that row
 * i stands for core i.
 */
#include "monitor_ui/core_row_stack.h"

#include "monitor_ui/core_row.h"
#include "monitor_ui/panel_background.h"

#include <QVBoxLayout>

namespace vantle {

// With 4 efficiency cores, index 3 gives {true, 3} and index 5 gives {false, 1}.
CoreRowStack::Placement CoreRowStack::placementFor(int index, int efficiencyCoreCount) {
    if (index < efficiencyCoreCount) return {true, index};
    return {false, index - efficiencyCoreCount};
}

CoreRowStack::CoreRowStack(int spacing, QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
}

void CoreRowStack::setCores(const QList<CoreInfo>& cores, int efficiencyCoreCount) {
    while (m_rows.size() > cores.size()) delete m_rows.takeLast();
    for (int i = 0; i < cores.size(); ++i) {
        const Placement place = placementFor(i, efficiencyCoreCount);
        if (i < m_rows.size()) {
            CoreRow* row = m_rows[i];
            // The placement is compared too, since another efficiency count can relabel a row
            // whose core is unchanged. The index needs no test: a row never changes its position.
            if (row->core() != cores[i] || row->isEfficiency() != place.isEfficiency ||
                row->clusterIndex() != place.clusterIndex) {
                row->setCore(cores[i], i, place.isEfficiency, place.clusterIndex);
            }
        } else {
            auto* row = new CoreRow(cores[i], i, place.isEfficiency, place.clusterIndex, this);
            m_rows.append(row);
            m_layout->addWidget(row);
            PanelBackground::fill(row);
        }
    }
}

}  // namespace vantle
