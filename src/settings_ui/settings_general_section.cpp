/*
 * Builds a page of everyday preferences whose values live in shared stores and settings keys, with
 * the widgets as a view of them. A click writes to the store or key, and a change there, from this
 * page or elsewhere, comes back through refresh(). Launch at login stands apart: its state belongs
 * to the system, so it is read again at each showing and after a failed change. The low-battery
 * switches are driven by a table that the constructor and refresh() walk in the same order. Two
 * switches exist only in prerelease builds, and their pointers stay null otherwise.
 */
#include "settings_ui/settings_general_section.h"

#include "battery/battery_monitor.h"
#include "battery/low_battery_automation.h"
#include "foundation/build_channel.h"
#include "foundation/easter_egg_request.h"
#include "lab/compile_farm_detector.h"
#include "platform/pasteboard.h"
#include "settings/developer_mode_store.h"
#include "settings/settings_keys.h"
#include "ui_kit/segmented_picker.h"
#include "settings_ui/update_card.h"
#include "tools/cli_integration.h"
#include "ui_kit/settings_switch.h"
#include "updater/launch_at_login.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/tap_gesture.h"
#include "updater/update_checker.h"
#include "updater/update_installer.h"
#include "updater/update_status_store.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QShowEvent>

namespace vantle {
namespace {

// One row of the low-battery table: the title key, and the getter and setter as member pointers,
// so one loop can build and refresh all the switches.
struct LowBatterySwitch {
    const char* key;
    bool (LowBatteryAutomation::*get)() const;
    void (LowBatteryAutomation::*set)(bool);
    bool evaluates;  // dimming and muting follow at once; notifying waits for the next reading
};

// The order is a contract: the constructor appends one switch per row, and refresh() pairs the
// switch at an index with the row at the same index. The array lives as long as the program, which
// lets the switch callbacks keep references into it.
const LowBatterySwitch kLowBatterySwitches[] = {
    {"battery.lowAuto", &LowBatteryAutomation::automationEnabled, &LowBatteryAutomation::setAutomationEnabled, true},
    {"battery.lowNotify", &LowBatteryAutomation::notifyEnabled, &LowBatteryAutomation::setNotifyEnabled, false},
    {"battery.lowDim", &LowBatteryAutomation::dimEnabled, &LowBatteryAutomation::setDimEnabled, true},
    {"battery.lowMute", &LowBatteryAutomation::muteStressEnabled, &LowBatteryAutomation::setMuteStressEnabled, true},
};

}  // namespace

IdleProfile SettingsGeneralSection::readIdleProfile() { return SettingsKeys::idleProfile.value(); }

// Static and free of page state, so the picker's callback can call it without capturing the page.
// The change is also written to the developer log with the profile's raw value.
void SettingsGeneralSection::writeIdleProfile(IdleProfile profile) {
    // The sampling gate re-times the CPU, battery and network monitors when the key changes.
    SettingsKeys::idleProfile.set(profile);
    DeveloperModeStore::shared().log(QStringLiteral("idle profile → ") + idle_profile::rawValue(profile),
                                     QStringLiteral("monitor"));
}

// Builds the text in two steps, the install part first and then the whole. Without an install
// command the text says why instead of leaving a gap. Both values go into one arg() call, which
// fills the places in a single pass, so a "%1" inside the install command would be left as it is.
QString SettingsGeneralSection::cliInstructionsText() {
    const QString word = CLIIntegration::commandName();
    const std::optional<QString> install = CLIIntegration::installCommand();
    const QString installPart =
        install ? QStringLiteral(
                      "First time? Run the installer (adds %1 to ~/bin and your PATH), then type %1 again:\n\n%2")
                      .arg(word, *install)
                : QStringLiteral(
                      "This build offers no installer command: it was built without the archive's "
                      "checksum, and an unchecked download is never offered.");
    return QStringLiteral("The command is on your clipboard. Open Terminal, paste, and press Return:\n\n%1\n\n%2")
        .arg(word, installPart);
}

// Widgets are created first, then the change signals are connected, and one refresh() at the end
// brings in the values the widgets were built without.
SettingsGeneralSection::SettingsGeneralSection(QWidget* parent) : SettingsPage(parent) {
    auto& dev = DeveloperModeStore::shared();
    addTitle(text("general.title"));
    m_updateCard = new UpdateCard(UpdateStatusStore::shared(), this);
    add(m_updateCard);
    // Starts from the login item's actual state, not from a saved preference. This callback needs
    // the page, unlike most here, because a refused change has to be undone on the switch.
    m_launchAtLogin = addSwitch(text("general.launchAtLogin"), LaunchAtLogin::isEnabled(),
                                [this](bool on) { applyLaunchAtLogin(on); });
    m_logging = addSwitch(text("general.enableLogging"), dev.verboseLogging(),
                          [](bool on) { DeveloperModeStore::shared().setVerboseLogging(on); });
    m_logging->setLabelStyle(FontRole::label, QFont::DemiBold);
    m_logging->setHint(text("general.enableLogging.hint"));
    QWidget* logButtons = addRow();
    addButton(
        text("general.openLogs"), [] { DeveloperModeStore::shared().openLogsFolder(); }, logButtons);
    addButton(
        text("general.clearLogs"), [] { DeveloperModeStore::shared().clearLogs(); }, logButtons);

    addHeader(text("general.idleEfficiency"), 6);
    QStringList profiles;
    for (IdleProfile profile : idle_profile::allCases()) profiles << text(idle_profile::titleKey(profile));
    // Starts with no segment selected; the refresh() at the end of the constructor selects the
    // stored one. An index outside the list, such as -1, writes aggressive, the same profile the
    // reader falls back to.
    m_idleProfile = addSegmented(profiles, -1, [](int index) {
        writeIdleProfile(idle_profile::allCases().value(index, IdleProfile::aggressive));
    });
    m_idleProfile->setAccessibleName(text("general.idleProfile"));
    addHint(text("general.idleHint"));

    addHeader(text("battery.lowAuto"), 8);
    addHint(text("battery.lowAuto.hint"));
    for (const LowBatterySwitch& entry : kLowBatterySwitches) {
        // The callback holds a reference to the table's row, not to a copy local to the loop, so
        // it stays valid after the loop and the constructor end.
        m_lowBattery.append(addSwitch(text(QString::fromLatin1(entry.key)),
                                      (LowBatteryAutomation::shared().*entry.get)(), [&entry](bool on) {
                                          auto& automation = LowBatteryAutomation::shared();
                                          (automation.*entry.set)(on);
                                          // Applies the new setting to the current battery state
                                          // now. Without it, turning on dimming with an already
                                          // low battery would show no effect until something else
                                          // evaluated it.
                                          if (entry.evaluates) automation.evaluate(BatteryMonitor::shared());
                                      }));
    }

    // In other builds neither switch is created, so code that uses these two pointers has to test
    // them for null, as refresh() does.
    if (BuildChannel::isPrerelease()) {
        m_compileFarm = addSwitch(text("general.compileFarm"), CompileFarmDetector::isModeOn(),
                                  [](bool on) { CompileFarmDetector::shared().setModeOn(on); });
        addHint(text("general.compileFarm.hint"));
        addDivider();
        m_developerMode = addSwitch(text("general.developerMode"), dev.isEnabled(),
                                    [](bool on) { DeveloperModeStore::shared().setIsEnabled(on); });
        m_developerMode->setLabelStyle(FontRole::label, QFont::DemiBold);
        m_developerMode->setHint(
            QStringLiteral("Unlock advanced sampling, sensor dump, logging, and a Developer "
                           "settings tab. Basic UI customization stays available either way."));
    }

    m_version = addValueRow(text("general.version"), UpdateChecker::prettyVersion(BuildChannel::appVersion()));
    // addValueRow() returns only the value's label, whose parent is the row. The tooltip and the
    // tap go on the row, so a tap on the word beside the number counts as well.
    m_version->parentWidget()->setToolTip(QStringLiteral("Tap version five times…"));
    // Each tap is posted as it comes; nothing on this page counts them.
    TapGesture::attach(m_version->parentWidget(), [] { postEasterEggTap(); });
    m_installLocation = addValueRow(text("general.installLocation"), UpdateInstaller::installLocationLabel());
    m_cli = addButton(text("general.launchCLI"), [this] { showCLIInstructions(); });

    connect(&dev, &DeveloperModeStore::verboseLoggingChanged, this, &SettingsGeneralSection::refresh);
    connect(&dev, &DeveloperModeStore::isEnabledChanged, this, &SettingsGeneralSection::refresh);
    // These keys can be changed from outside the page, compile-farm mode from the Lab for one, so
    // the page follows the keys and not just its own clicks.
    onAnySettingChange(
        this, [this] { refresh(); }, SettingsKeys::idleProfile, SettingsKeys::compileFarmMode,
        SettingsKeys::batteryLowAutomation, SettingsKeys::batteryLowNotify, SettingsKeys::batteryLowDim,
        SettingsKeys::batteryLowMuteStress);
    refresh();
}

// Returns the value's label, not the row; callers reach the row through parentWidget(). The value
// takes all the spare width and is cut short when that isn't enough, so its tooltip carries the
// full text.
RoleLabel* SettingsGeneralSection::addValueRow(const QString& label, const QString& value) {
    auto* row = new QWidget(this);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    box->addWidget(new RoleLabel(label, FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, row));
    auto* shown = new RoleLabel(value, FontRole::caption, QFont::Medium, RoleLabel::Tone::primary, row);
    shown->setElided(true);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shown->setToolTip(value);
    box->addWidget(shown, 1);
    add(row);
    return shown;
}

// Copies stored values into the widgets and can run at any time after construction. It leaves out
// launch at login, which has no change signal here and is read in showEvent() instead.
void SettingsGeneralSection::refresh() {
    const auto& dev = DeveloperModeStore::shared();
    m_logging->setChecked(dev.verboseLogging());
    // The picker works with positions, so the profile is turned into its index in allCases(), the
    // same list that gave the segment titles and that the picker's callback indexes.
    m_idleProfile->setCurrentIndex(int(idle_profile::allCases().indexOf(readIdleProfile())));
    for (int index = 0; index < m_lowBattery.size(); ++index)
        m_lowBattery[index]->setChecked((LowBatteryAutomation::shared().*kLowBatterySwitches[index].get)());
    if (m_compileFarm) m_compileFarm->setChecked(CompileFarmDetector::isModeOn());
    if (m_developerMode) m_developerMode->setChecked(dev.isEnabled());
}

// Brings in what may have changed while the page was out of sight: the login item, the label of
// the last update check and the release notes.
void SettingsGeneralSection::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored. Only showings made by the program itself go on to reload.
    if (event->spontaneous()) return;
    // Set from the login item itself, never registering again.
    m_launchAtLogin->setChecked(LaunchAtLogin::isEnabled());
    auto& status = UpdateStatusStore::shared();
    status.refreshLastCheckLabel();
    status.loadWhatsNew();
}

// Success clears the hint and leaves the switch as clicked. A refused "on" shows the reason and
// sets the switch back to the real state. A refused "off" clears the hint, since the refusal text
// explains only why the program can't be a login item, and still sets the switch from the real
// state.
void SettingsGeneralSection::applyLaunchAtLogin(bool on) {
    const bool done = LaunchAtLogin::setLaunchAtLogin(on);
    // A program that can never be a login item from where it is says why.
    m_launchAtLogin->setHint(done || !on ? QString() : LaunchAtLogin::refusalText(LaunchAtLogin::programPath()));
    if (!done) m_launchAtLogin->setChecked(LaunchAtLogin::isEnabled());
}

QString SettingsGeneralSection::versionText() const { return m_version->text(); }
QString SettingsGeneralSection::installLocationText() const { return m_installLocation->text(); }

// The clipboard is filled before the alert appears, because the alert's text tells the user that
// the command is already there.
void SettingsGeneralSection::showCLIInstructions() {
    platform::Pasteboard::setString(CLIIntegration::commandName());
    // A second click replaces the open alert instead of stacking another. Closing deletes the
    // alert, and the QPointer turns null with it, so this test never meets a dead pointer.
    if (m_cliAlert) m_cliAlert->close();
    m_cliAlert = new QMessageBox(QMessageBox::Information, QStringLiteral("Vantle"),
                                 QStringLiteral("Paste into Terminal"), QMessageBox::Ok, this);
    m_cliAlert->setInformativeText(cliInstructionsText());
    m_cliAlert->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_cliAlert->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, so the page keeps running while the alert is up; exec() would hold this
    // call until it was dismissed.
    m_cliAlert->open();
}

}  // namespace vantle
