#pragma once

#include "settings/idle_profile.h"
#include "settings_ui/settings_page.h"

#include <QPointer>

#include <QMessageBox>

namespace vantle {

class SegmentedPicker;
class SettingsSwitch;
class UpdateCard;

// The General page: the update card, launch at login, the diagnostics log, the idle profile,
// the low-battery automation, in prerelease builds compile-farm mode and
// Developer Mode, the version, the install location and the command-line
// tool's instructions.
class SettingsGeneralSection : public SettingsPage {
    Q_OBJECT
public:
    explicit SettingsGeneralSection(QWidget* parent = nullptr);

    // The idle profile: "balanced" exactly, else aggressive. (Compile-farm
    // mode's binding is the detector's, which the Lab shares.)
    static IdleProfile readIdleProfile();
    static void writeIdleProfile(IdleProfile profile);

    // The alert's informative text: the command word and how to install the tool.
    static QString cliInstructionsText();
    // Puts the command word on the clipboard and shows how to use and install it.
    void showCLIInstructions();

    UpdateCard* updateCard() const { return m_updateCard; }
    SettingsSwitch* launchAtLoginSwitch() const { return m_launchAtLogin; }
    SettingsSwitch* loggingSwitch() const { return m_logging; }
    SegmentedPicker* idleProfilePicker() const { return m_idleProfile; }
    // Automation, notify, dim, mute.
    const QList<SettingsSwitch*>& lowBatterySwitches() const { return m_lowBattery; }
    SettingsSwitch* compileFarmSwitch() const { return m_compileFarm; }
    SettingsSwitch* developerModeSwitch() const { return m_developerMode; }
    QString versionText() const;
    QString installLocationText() const;
    QWidget* cliButton() const { return m_cli; }
    QMessageBox* cliAlert() const { return m_cliAlert; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyLaunchAtLogin(bool on);
    RoleLabel* addValueRow(const QString& label, const QString& value);
    void refresh();

    UpdateCard* m_updateCard;
    SettingsSwitch* m_launchAtLogin;
    SettingsSwitch* m_logging;
    SegmentedPicker* m_idleProfile;
    QList<SettingsSwitch*> m_lowBattery;
    SettingsSwitch* m_compileFarm = nullptr;
    SettingsSwitch* m_developerMode = nullptr;
    RoleLabel* m_version;
    RoleLabel* m_installLocation;
    QWidget* m_cli;
    QPointer<QMessageBox> m_cliAlert;
};

}  // namespace vantle
