/*
 * Joins the view's need and the watched widget's visibility into one request to the process
 * monitor, made again when either changes; the constructor only connects and makes no request
 * itself.
 */
#include "monitor_ui/process_list_demand.h"

#include "sampling/process_monitor.h"
#include "ui_kit/on_screen_watch.h"

namespace vantle {

ProcessListDemand::ProcessListDemand(ProcessMonitor& processes, QWidget* shown)
    : QObject(shown), m_processes(processes), m_watch(new OnScreenWatch(shown, kShownHeight)) {
    connect(m_watch, &OnScreenWatch::onScreenChanged, this, &ProcessListDemand::apply);
}

void ProcessListDemand::setNeeded(bool needed) {
    if (needed == m_needed) return;
    m_needed = needed;
    apply();
}

void ProcessListDemand::apply() { m_processes.want(this, m_needed && m_watch->isOnScreen()); }

}  // namespace vantle
