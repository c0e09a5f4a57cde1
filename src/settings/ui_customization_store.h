#pragma once

#include "settings/accent_preset.h"
#include "settings/menu_bar_layout.h"
#include "settings/menu_bar_slot.h"
#include "settings/menubar_click_behavior.h"
#include "settings/menubar_density.h"
#include "settings/setting.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace vantle {

// The look of the views and the status item: menu-bar density, accent colour,
// what a click on the status item opens, three Monitor-tab switches, and the
// limits that colour CPU load and temperature. Read from the user defaults
// once, at creation; every assignment notifies, then writes (also when the
// value did not change). Main thread.
class UICustomizationStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(vantle::MenubarDensity density READ density WRITE setDensity NOTIFY densityChanged)
    Q_PROPERTY(vantle::AccentPreset accentPreset READ accentPreset WRITE setAccentPreset NOTIFY accentPresetChanged)
    Q_PROPERTY(
        vantle::MenubarClickBehavior menubarClick READ menubarClick WRITE setMenubarClick NOTIFY menubarClickChanged)
    Q_PROPERTY(bool showPerCore READ showPerCore WRITE setShowPerCore NOTIFY showPerCoreChanged)
    Q_PROPERTY(bool showFans READ showFans WRITE setShowFans NOTIFY showFansChanged)
    Q_PROPERTY(bool showProcesses READ showProcesses WRITE setShowProcesses NOTIFY showProcessesChanged)
    Q_PROPERTY(double cpuGreenMax READ cpuGreenMax WRITE setCpuGreenMax NOTIFY cpuGreenMaxChanged)
    Q_PROPERTY(double cpuOrangeMax READ cpuOrangeMax WRITE setCpuOrangeMax NOTIFY cpuOrangeMaxChanged)
    Q_PROPERTY(double cpuRedMin READ cpuRedMin WRITE setCpuRedMin NOTIFY cpuRedMinChanged)
    Q_PROPERTY(double tempGreenMax READ tempGreenMax WRITE setTempGreenMax NOTIFY tempGreenMaxChanged)
    Q_PROPERTY(double tempOrangeMax READ tempOrangeMax WRITE setTempOrangeMax NOTIFY tempOrangeMaxChanged)
public:
    static UICustomizationStore& shared();

    MenubarDensity density() const { return m_density; }
    AccentPreset accentPreset() const { return m_accentPreset; }
    MenubarClickBehavior menubarClick() const { return m_menubarClick; }
    bool showPerCore() const { return m_showPerCore; }
    bool showFans() const { return m_showFans; }
    bool showProcesses() const { return m_showProcesses; }
    double cpuGreenMax() const { return m_cpuGreenMax; }
    double cpuOrangeMax() const { return m_cpuOrangeMax; }
    double cpuRedMin() const { return m_cpuRedMin; }
    double tempGreenMax() const { return m_tempGreenMax; }
    double tempOrangeMax() const { return m_tempOrangeMax; }

    // Also posts "kelvas.menuBarModeChanged", so the status item re-renders.
    void setDensity(MenubarDensity value);
    // Also ends a passing accent: the user's choice shows at once.
    void setAccentPreset(AccentPreset value);
    // A passing accent shown in place of the user's own (the accent shuffle):
    // announced as an accent change but never stored, so quitting meanwhile
    // keeps the user's accent. None ends it.
    void setAccentOverride(std::optional<AccentPreset> value);
    std::optional<AccentPreset> accentOverride() const { return m_accentOverride; }
    // What the views show: the passing accent while there is one, else the user's.
    AccentPreset shownAccentPreset() const { return m_accentOverride.value_or(m_accentPreset); }
    void setMenubarClick(MenubarClickBehavior value);
    void setShowPerCore(bool value);
    void setShowFans(bool value);
    void setShowProcesses(bool value);
    // The limits are used as given: neither ordered nor bounded.
    void setCpuGreenMax(double value);
    void setCpuOrangeMax(double value);
    void setCpuRedMin(double value);
    void setTempGreenMax(double value);
    void setTempOrangeMax(double value);

    QColor accentColor() const { return color(shownAccentPreset()); }
    // Half-open bands, a limit belongs to the band above it; a NaN is red.
    // Green, the accent, orange, red for load; green, orange, red for temperature.
    static QColor cpuColor(double percent);
    static QColor temperatureColor(double celsius);

    void resetMenubarSettings();
    void resetMenuBarConfiguration();
    void resetAppearanceSettings();
    void resetColorThresholds();

    // The look and the menu-bar configuration as one JSON object tagged
    // `configurationFormat`, members sorted by key; "{}" when a limit is not a
    // number JSON can carry.
    QString exportJSON() const;
    // Applies, in a fixed order, each member that is present with the right
    // JSON type and a valid value, and skips the others (no rollback). False
    // only when the text is not a JSON object; the tag is not required.
    bool importJSON(const QString& text);
    static inline const QString configurationFormat = QStringLiteral("kelvas-ui-config-v1");

    MenuBarLayout menuBarLayout() const;
    QList<MenuBarSlot> menuBarSlots() const;
    void setMenuBarLayout(MenuBarLayout layout);

Q_SIGNALS:
    // Once after every assignment.
    void changed();
    void densityChanged();
    void accentPresetChanged();
    void menubarClickChanged();
    void showPerCoreChanged();
    void showFansChanged();
    void showProcessesChanged();
    void cpuGreenMaxChanged();
    void cpuOrangeMaxChanged();
    void cpuRedMinChanged();
    void tempGreenMaxChanged();
    void tempOrangeMaxChanged();

private:
    UICustomizationStore();
    void assignSwitch(bool& field, bool value, void (UICustomizationStore::*notify)(), const Setting<bool>& setting);
    void assignLimit(double& field, double value, void (UICustomizationStore::*notify)(),
                     const Setting<double>& setting);

    MenubarDensity m_density;
    AccentPreset m_accentPreset;
    std::optional<AccentPreset> m_accentOverride;
    MenubarClickBehavior m_menubarClick;
    bool m_showPerCore;
    bool m_showFans;
    bool m_showProcesses;
    double m_cpuGreenMax;
    double m_cpuOrangeMax;
    double m_cpuRedMin;
    double m_tempGreenMax;
    double m_tempOrangeMax;
};

}  // namespace vantle
