#pragma once

#include "lab/ghost_load_row.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace vantle {

class GhostLoadTracker;
class LabCardHost;
class ProcessMonitor;
class RoleLabel;

// The ghost-load radar: the processes that burned the most CPU time while
// the Lab was open, quiet ones included.
class LabGhostCard : public QWidget {
    Q_OBJECT
public:
    // "%.2f min · now %.0f%%" of a row.
    static QString figuresFor(const GhostLoadRow& row);

    LabGhostCard(LabCardHost& host, GhostLoadTracker& ghost, ProcessMonitor& processes, QWidget* parent = nullptr);

    // Starts the process monitor and counts its list as it stands.
    void refresh();

    RoleLabel* samplingLabel() const { return m_sampling; }
    // The rows shown, name and figures, top to bottom.
    QList<std::pair<QString, QString>> shownRows() const;

private:
    void showRows();

    GhostLoadTracker& m_ghost;
    ProcessMonitor& m_processes;
    RoleLabel* m_sampling;
    QList<QWidget*> m_rows;
    QList<RoleLabel*> m_names;
    QList<RoleLabel*> m_figures;
};

}  // namespace vantle
