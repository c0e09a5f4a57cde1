#pragma once

#include "monitor_ui/process_usage_row.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace vantle {

// A top-process list: one row per process, identified by pid, so a row (and
// an open confirmation) stays while its process stays in the list.
class ProcessRowStack : public QWidget {
    Q_OBJECT
public:
    explicit ProcessRowStack(ProcessHighlight highlight, QWidget* parent = nullptr);

    void setProcesses(const QList<ProcessSnapshot>& processes);
    const QList<ProcessUsageRow*>& rows() const { return m_rows; }

private:
    ProcessHighlight m_highlight;
    QVBoxLayout* m_layout;
    QList<ProcessUsageRow*> m_rows;
};

}  // namespace vantle
