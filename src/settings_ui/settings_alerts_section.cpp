/*
 * Builds the sliders and switches for the advisor's thresholds and the colour limits, and keeps
 * them in step with the two models behind them. A threshold edit reaches the advisor at once,
 * while saving it and restarting the monitoring wait for the m_persist timer; a colour edit goes
 * straight to UICustomizationStore with no timer here. Change signals from either model come back
 * through refresh, which pairs rows with table entries by index, so sliders must be added in table
 * order.
 */
#include "settings_ui/settings_alerts_section.h"

#include "advisor/system_advisor_model.h"
#include "sampling/monitor_activity.h"
#include "settings/ui_customization_store.h"
#include "settings_ui/settings_slider_row.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/settings_switch.h"

#include <QTimer>

namespace vantle {
namespace {

// The pointer to member lets one entry serve to read the value, write it and refresh its slider.
struct ThresholdRow {
    const char* key;
    double AdvisorThresholds::*field;
    int minimum;
    int maximum;
};

const ThresholdRow kThresholdRows[] = {
    {"alerts.tempWarn", &AdvisorThresholds::tempWarning, 55, 95},
    {"alerts.tempCrit", &AdvisorThresholds::tempCritical, 65, 105},
    {"alerts.cpuPct", &AdvisorThresholds::cpuWarning, 50, 100},
    {"alerts.ramPct", &AdvisorThresholds::ramWarning, 50, 100},
    {"alerts.gpuPct", &AdvisorThresholds::gpuWarning, 50, 100},
    {"alerts.batteryLow", &AdvisorThresholds::batteryLow, 5, 40},
};

struct ColorRow {
    QString label;
    double (UICustomizationStore::*get)() const;
    void (UICustomizationStore::*set)(double);
    int minimum;
    int maximum;
};

// The two temperature rows read the same in every language.
QList<ColorRow> colorLimitRows() {
    using S = UICustomizationStore;
    return {
        {SettingsPage::text("alerts.cpuGreen"), &S::cpuGreenMax, &S::setCpuGreenMax, 10, 60},
        {SettingsPage::text("alerts.cpuOrange"), &S::cpuOrangeMax, &S::setCpuOrangeMax, 40, 90},
        {SettingsPage::text("alerts.cpuRed"), &S::cpuRedMin, &S::setCpuRedMin, 70, 100},
        {QStringLiteral("Temp green below °C"), &S::tempGreenMax, &S::setTempGreenMax, 40, 75},
        {QStringLiteral("Temp orange below °C"), &S::tempOrangeMax, &S::setTempOrangeMax, 55, 95},
    };
}

}  // namespace

SettingsAlertsSection::SettingsAlertsSection(SystemAdvisorModel& advisor, QWidget* parent)
    : SettingsPage(parent), m_advisor(advisor) {
    m_persist = new QTimer(this);
    m_persist->setSingleShot(true);
    m_persist->setInterval(kPersistIntervalMs);
    connect(m_persist, &QTimer::timeout, this, &SettingsAlertsSection::persistThresholds);

    addTitle(text("alerts.advisorTitle"));
    addHint(text("alerts.advisorSubtitle"));
    addHeader(text("alerts.thresholds"));
    for (const ThresholdRow& row : kThresholdRows) {
        const auto field = row.field;
        m_thresholdRows.append(addSlider(text(QString::fromLatin1(row.key)), row.minimum, row.maximum,
                                         advisor.thresholds().*field,
                                         [this, field](double value) { edit(field, value); }));
    }
    const auto addFlag = [this](const char* key, bool AdvisorThresholds::*field) {
        return addSwitch(text(QString::fromLatin1(key)), m_advisor.thresholds().*field, [this, field](bool on) {
            // Starts from the advisor's thresholds as they are now, not as they were when the page
            // was built, so slider edits made since are kept.
            AdvisorThresholds changed = m_advisor.thresholds();
            changed.*field = on;
            m_advisor.setThresholds(changed);
            persistThresholds();
        });
    };
    m_proactive = addFlag("alerts.proactive", &AdvisorThresholds::proactiveEnabled);
    m_banners = addFlag("alerts.banners", &AdvisorThresholds::criticalTempBannersEnabled);

    addHeader(text("alerts.colorThresholds"), 8);
    addHint(text("alerts.colorHint"));
    auto& ui = UICustomizationStore::shared();
    for (const ColorRow& row : colorLimitRows()) {
        // The row belongs to a temporary list that ends with this loop, so the handler takes a
        // copy of the setter.
        const auto set = row.set;
        m_colorRows.append(addSlider(row.label, row.minimum, row.maximum, (ui.*row.get)(),
                                     [set](double value) { (UICustomizationStore::shared().*set)(value); }));
    }
    m_reset = addPlainButton(QStringLiteral("Reset color thresholds"),
                             [] { UICustomizationStore::shared().resetColorThresholds(); });

    // Connected once the rows and switches exist, since refresh dereferences them.
    connect(&advisor, &SystemAdvisorModel::thresholdsChanged, this, &SettingsAlertsSection::refresh);
    connect(&ui, &UICustomizationStore::changed, this, &SettingsAlertsSection::refresh);
}

// The timer dies with the page, and a waiting save would be lost with it. As a child object it is
// still alive here, because QObject deletes children after this body; the advisor is held by
// reference and must outlive the page.
SettingsAlertsSection::~SettingsAlertsSection() {
    if (hasUnsavedEdit()) persistThresholds();
}

bool SettingsAlertsSection::hasUnsavedEdit() const { return m_persist->isActive(); }

// A running timer is left alone: with changes at 0, 100 and 200 ms the save comes at about 250 ms
// and holds the last value. Restarting it on each change would put the save off until the drag
// paused.
void SettingsAlertsSection::edit(double AdvisorThresholds::*field, double value) {
    AdvisorThresholds changed = m_advisor.thresholds();
    changed.*field = value;
    m_advisor.setThresholds(changed);
    // A drag sends a change per whole value: save the latest a few times a second.
    if (!m_persist->isActive()) m_persist->start();
}

void SettingsAlertsSection::persistThresholds() {
    // The save below takes the advisor's whole set of thresholds, so it covers a slider edit still
    // waiting. Without the stop, a switch flipped during that wait would be followed by a second
    // save.
    m_persist->stop();
    m_advisor.thresholds().save();
    // A save that lands after the panel and window went away (the page closing
    // with them, the last save of a drag) must not start what the gate stopped.
    if (MonitorActivity::isUIVisible()) m_advisor.startMonitoring();
}

void SettingsAlertsSection::refresh() {
    const AdvisorThresholds& thresholds = m_advisor.thresholds();
    for (int index = 0; index < m_thresholdRows.size(); ++index)
        m_thresholdRows[index]->setValue(thresholds.*kThresholdRows[index].field);
    m_proactive->setChecked(thresholds.proactiveEnabled);
    m_banners->setChecked(thresholds.criticalTempBannersEnabled);
    const auto& ui = UICustomizationStore::shared();
    const QList<ColorRow> rows = colorLimitRows();
    for (int index = 0; index < m_colorRows.size(); ++index) m_colorRows[index]->setValue((ui.*rows[index].get)());
}

}  // namespace vantle
