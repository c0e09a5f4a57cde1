#pragma once

#include "monitor_ui/process_usage_row.h"

#include <QWidget>

namespace vantle {

class MonitorRow;
class ProcessRowStack;
class RoleLabel;

// A section's top-process list under its caption; before the first sample a
// single row says the list is being sampled.
class TopProcessesBlock : public QWidget {
    Q_OBJECT
public:
    // The caption's and the placeholder row's localisation keys.
    TopProcessesBlock(const QString& captionKey, const QString& columnKey, ProcessHighlight highlight,
                      QWidget* parent = nullptr);

    void applyTexts();
    void setProcesses(const QList<ProcessSnapshot>& processes);

    ProcessRowStack* rows() const { return m_rows; }
    MonitorRow* placeholder() const { return m_placeholder; }

private:
    QString m_captionKey;
    QString m_columnKey;
    RoleLabel* m_caption;
    MonitorRow* m_placeholder;
    ProcessRowStack* m_rows;
};

}  // namespace vantle
