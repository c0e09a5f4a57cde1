#include "monitor_ui/process_row_stack.h"

#include "monitor_ui/panel_background.h"

#include <QVBoxLayout>

#include <utility>

namespace vantle {

ProcessRowStack::ProcessRowStack(ProcessHighlight highlight, QWidget* parent)
    : QWidget(parent), m_highlight(highlight), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
}

void ProcessRowStack::setProcesses(const QList<ProcessSnapshot>& processes) {
    QList<ProcessUsageRow*> kept;
    QList<const ProcessSnapshot*> newcomers;
    for (const ProcessSnapshot& process : processes) {
        ProcessUsageRow* row = nullptr;
        for (ProcessUsageRow* existing : m_rows) {
            if (existing->snapshot().pid == process.pid) row = existing;
        }
        if (row) {
            m_rows.removeOne(row);
            if (!(row->snapshot() == process)) row->setSnapshot(process);
        } else {
            newcomers.append(&process);
        }
        kept.append(row);
    }
    // The top list changes members every few samples: a row whose process
    // left takes a newcomer instead of being built again. Never one with an
    // open confirmation: that answer belongs to its own process.
    QList<ProcessUsageRow*> free;
    for (ProcessUsageRow* row : std::as_const(m_rows)) {
        if (!row->quitConfirmation()) free.append(row);
    }
    for (qsizetype i = 0, next = 0; i < kept.size(); ++i) {
        if (kept[i]) continue;
        const ProcessSnapshot& process = *newcomers[next++];
        if (!free.isEmpty()) {
            kept[i] = free.takeFirst();
            m_rows.removeOne(kept[i]);
            kept[i]->showProcess(process);
        } else {
            kept[i] = new ProcessUsageRow(process, m_highlight, this);
            PanelBackground::fillTree(kept[i]);
        }
    }
    qDeleteAll(m_rows);
    m_rows = kept;
    // Published order; a row that moved only changes its place.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_layout->indexOf(m_rows[i]) != i) {
            m_layout->removeWidget(m_rows[i]);
            m_layout->insertWidget(i, m_rows[i]);
        }
    }
}

}  // namespace vantle
