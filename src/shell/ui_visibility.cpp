#include "shell/ui_visibility.h"

#include "shell/monitor_activity_gate.h"

namespace vantle {

UIVisibility& UIVisibility::shared() {
    static auto* instance = new UIVisibility;
    return *instance;
}

void UIVisibility::setPopoverShown(bool shown) {
    m_popoverShown = shown;
    report();
}

void UIVisibility::setMainWindowOpen(bool open) {
    m_mainWindowOpen = open;
    report();
}

// Every report goes through; the gate ignores one that changes nothing.
void UIVisibility::report() { MonitorActivity::setUIVisible(isAnyVisible()); }

}  // namespace vantle
