#pragma once

#include <QWidget>

namespace vantle {

class LabCardHost;
class ProcessMonitor;

// Exports the snapshot card file and shows it in the file manager. The
// toast says "Card saved" only when the file was written; otherwise it says
// why there is none. It comes once the host's name is known, within
// `ServiceCall::kTimeoutMs` of the click.
class LabSnapshotCard : public QWidget {
    Q_OBJECT
public:
    LabSnapshotCard(LabCardHost& host, ProcessMonitor& processes, QWidget* parent = nullptr);

    void exportSnapshot();

private:
    LabCardHost& m_host;
    ProcessMonitor& m_processes;
};

}  // namespace vantle
