#pragma once

namespace vantle {

// What of the program's UI the user sees: the popover panel and the main
// window. The monitors sample fast while either is up and slowly only when
// neither is, so each host reports its own state here and the gate
// (MonitorActivity::setUIVisible) hears the sum. Main thread only.
class UIVisibility {
public:
    static UIVisibility& shared();

    void setPopoverShown(bool shown);
    void setMainWindowOpen(bool open);

    bool isPopoverShown() const { return m_popoverShown; }
    bool isMainWindowOpen() const { return m_mainWindowOpen; }
    bool isAnyVisible() const { return m_popoverShown || m_mainWindowOpen; }

private:
    UIVisibility() = default;
    void report();

    bool m_popoverShown = false;
    bool m_mainWindowOpen = false;
};

}  // namespace vantle
