#pragma once

#include "advisor/advisor_thresholds.h"
#include "settings_ui/settings_page.h"

class QTimer;

namespace vantle {

class SettingsSliderRow;
class SettingsSwitch;
class SystemAdvisorModel;

// The Alerts page: the System Advisor's thresholds and notification switches,
// and the colour limits of the rings and the menu bar. Every edit is
// published at once; the thresholds are saved and the monitoring restarted
// at most every kPersistIntervalMs while a slider moves, and at once for a
// switch or when the page goes away with an edit still unsaved.
class SettingsAlertsSection : public SettingsPage {
    Q_OBJECT
public:
    explicit SettingsAlertsSection(SystemAdvisorModel& advisor, QWidget* parent = nullptr);
    ~SettingsAlertsSection() override;

    static constexpr int kPersistIntervalMs = 250;

    // The six slider rows of the thresholds, then the five of the colour limits.
    const QList<SettingsSliderRow*>& thresholdRows() const { return m_thresholdRows; }
    const QList<SettingsSliderRow*>& colorRows() const { return m_colorRows; }
    SettingsSwitch* proactiveSwitch() const { return m_proactive; }
    SettingsSwitch* bannersSwitch() const { return m_banners; }
    QWidget* resetButton() const { return m_reset; }

    // Saves the advisor's thresholds, then restarts its monitoring.
    void persistThresholds();
    bool hasUnsavedEdit() const;

private:
    void edit(double AdvisorThresholds::*field, double value);
    void refresh();

    SystemAdvisorModel& m_advisor;
    QTimer* m_persist;
    QList<SettingsSliderRow*> m_thresholdRows;
    QList<SettingsSliderRow*> m_colorRows;
    SettingsSwitch* m_proactive;
    SettingsSwitch* m_banners;
    QWidget* m_reset;
};

}  // namespace vantle
