/*
 * Applies one of three fixed bundles of settings at a click. Each preset writes its settings first
 * and ends in finish(), which announces the change, has the host refresh its whisper status and
 * shows the toast. The presets are static and need only a host, so they also work without the
 * widget.
 */
#include "lab_ui/lab_presets.h"

#include "lab/compile_farm_detector.h"
#include "lab_ui/lab_card_host.h"
#include "platform/notification_center.h"
#include "settings/display_preferences_store.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantle {

namespace {

// Matched to the buttons by position: the order and length must be those of the actions array in
// the constructor.
const char* const kTitleKeys[] = {"lab.preset.quiet", "lab.preset.build", "lab.preset.full"};

// The status item re-renders after the slot change already; this one follows
// the whisper switch.
void finish(LabCardHost& host, const QString& toast) {
    // Runs after the preset has written its settings, so whoever reacts to the notification reads
    // the new values.
    platform::NotificationCenter::shared().post(kMenuBarModeChanged);
    host.refreshWhisperStatus();
    host.showToast(toast);
}

}  // namespace

// The compile-farm mode is not touched and stays as it was.
void LabPresets::applyQuietDay(LabCardHost& host) {
    SettingsKeys::whisperMode.set(true);
    SettingsKeys::whisperSensitivity.set(WhisperSensitivity::chill);
    MenuBarConfig::setSlot(MenuBarSlot::weather, false);
    finish(host, QStringLiteral("Quiet day"));
}

void LabPresets::applyBuildDay(LabCardHost& host) {
    SettingsKeys::whisperMode.set(false);
    SettingsKeys::compileFarmMode.set(true);
    // The detector is told after the setting is stored, as the call itself carries no value.
    CompileFarmDetector::shared().applyPreference();
    MenuBarConfig::setSlot(MenuBarSlot::weather, true);
    finish(host, QStringLiteral("Build day"));
}

// Also leaves the compile-farm mode alone: chosen after a build day, it keeps that mode on.
void LabPresets::applyFullStats(LabCardHost& host) {
    SettingsKeys::whisperMode.set(false);
    MenuBarConfig::setSlot(MenuBarSlot::weather, true);
    finish(host, QStringLiteral("Full stats"));
}

LabPresets::LabPresets(LabCardHost& host, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lab.presets"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_title = new RoleLabel(QString(), FontRole::label, QFont::DemiBold, RoleLabel::Tone::primary, this);
    column->addWidget(m_title);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The actions capture the host by reference, so it must outlive the buttons.
    const std::function<void()> actions[] = {[&host] { applyQuietDay(host); }, [&host] { applyBuildDay(host); },
                                             [&host] { applyFullStats(host); }};
    for (const auto& action : actions) {
        // No tint of its own: it follows the accent preset.
        auto* button = new MinimalButton(QString(), action, QColor(), false, this);
        // Appended in the order of the actions, which is the index applyLanguage() uses to find
        // each title.
        m_buttons.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addLayout(row);
    applyLanguage();
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, this,
            &LabPresets::applyLanguage);
}

void LabPresets::applyLanguage() {
    m_title->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.presets")));
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setText(DisplayPreferencesStore::localized(QString::fromLatin1(kTitleKeys[i])));
        // The button's width depends on its new text, so the layout is told to measure again.
        m_buttons[i]->updateGeometry();
    }
}

}  // namespace vantle
