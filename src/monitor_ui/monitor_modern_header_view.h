#pragma once

#include <QWidget>

namespace vantle {

class CPUMonitor;
class LowPowerModeBadge;
class PlainTextButton;
class RoleLabel;

// The modern style's one-line header: the processor's name, "Open Lab" in a
// prerelease build, the Power Saver badge while it is on, the live indicator
// and the version.
class MonitorModernHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit MonitorModernHeaderView(CPUMonitor& monitor, QWidget* parent = nullptr);

    RoleLabel* title() const { return m_title; }
    PlainTextButton* labButton() const { return m_lab; }
    LowPowerModeBadge* lowPowerBadge() const { return m_badge; }
    RoleLabel* versionLabel() const { return m_version; }

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    void applyInsets();

    CPUMonitor& m_monitor;
    RoleLabel* m_title;
    PlainTextButton* m_lab = nullptr;
    LowPowerModeBadge* m_badge;
    RoleLabel* m_version;
};

}  // namespace vantle
