#pragma once

#include <QObject>
#include <QWidget>

namespace vantle {

class OnScreenWatch;
class ProcessMonitor;

// A view's list of processes wants the process monitor's lists while it is on
// screen (and the view needs it, say while its section shows that list): the
// table is walked for no one else. A list counts as on screen once
// `kShownHeight` of it shows (its heading alone lists nothing). Lives as long
// as the widget it watches.
class ProcessListDemand : public QObject {
    Q_OBJECT
public:
    static constexpr int kShownHeight = 32;

    ProcessListDemand(ProcessMonitor& processes, QWidget* shown);

    // Whether the view shows the list where it is (true when made).
    void setNeeded(bool needed);

private:
    void apply();

    ProcessMonitor& m_processes;
    OnScreenWatch* m_watch;
    bool m_needed = true;
};

}  // namespace vantle
