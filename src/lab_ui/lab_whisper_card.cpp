/*
 * Switches whisper mode, picks its sensitivity and shows a status sentence that is handed in from
 * outside. The controls write to the settings, and the card updates itself from the settings'
 * change callbacks, so a change made elsewhere takes the same path as a press here. m_whisperOn
 * holds the last state the card has seen and lets whisperChanged() drop repeats. The card does not
 * work out the status itself: it asks the host for a refresh, and setStatus() shows the text it is
 * given.
 */
#include "lab_ui/lab_whisper_card.h"

#include "lab_ui/lab_card_host.h"
#include "platform/notification_center.h"
#include "settings/display_preferences_store.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "settings/whisper_sensitivity.h"
#include "ui_kit/role_label.h"
#include "ui_kit/segmented_picker.h"
#include "ui_kit/settings_switch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantle {

namespace {

// The position in this list is the segment number in the picker, in both directions. The order has
// to match the captions Chill, Normal, Paranoid given to the picker in the constructor.
const QList<WhisperSensitivity> kSensitivities{WhisperSensitivity::chill, WhisperSensitivity::normal,
                                               WhisperSensitivity::paranoid};

}  // namespace

// Compares the raw stored text, so a text that matches no known sensitivity stays recognisable as
// -1 instead of passing for one of them. The raw text of paranoid gives 2.
int LabWhisperCard::segmentFor(const QString& storedRaw) {
    for (int i = 0; i < kSensitivities.size(); ++i) {
        if (rawValue(kSensitivities[i]) == storedRaw) return i;
    }
    return -1;
}

LabWhisperCard::LabWhisperCard(LabCardHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_whisperOn(SettingsKeys::whisperMode.value()) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    m_title = new RoleLabel(QString(), FontRole::label, QFont::DemiBold, RoleLabel::Tone::primary, this);
    rows->addWidget(m_title);
    m_hint = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, this);
    m_hint->setWordWrap(true);
    rows->addWidget(m_hint);
    m_switch = new SettingsSwitch(QString(), this);
    m_switch->setLabelStyle(FontRole::caption, QFont::Normal);
    // The switch and m_whisperOn start from the same read of the setting. They have to agree,
    // because whisperChanged() leaves the switch alone when the setting equals m_whisperOn.
    m_switch->setChecked(m_whisperOn);
    rows->addWidget(m_switch);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(8);
    m_pickerTitle = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::primary, this);
    pickerRow->addWidget(m_pickerTitle);
    m_picker = new SegmentedPicker({QStringLiteral("Chill"), QStringLiteral("Normal"), QStringLiteral("Paranoid")},
                                   this);
    m_picker->setCurrentIndex(segmentFor(SettingsKeys::whisperSensitivity.storedText()));
    pickerRow->addWidget(m_picker, 1);
    rows->addLayout(pickerRow);
    m_status = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, this);
    m_status->setWordWrap(true);
    rows->addWidget(m_status);

    // Only stores the new state; what follows from it happens in whisperChanged(), whoever changed
    // the setting.
    connect(m_switch, &SettingsSwitch::clicked, this, [](bool on) { SettingsKeys::whisperMode.set(on); });
    connect(m_picker, &SegmentedPicker::activated, this, [this](int index) {
        // The segment index goes straight into the list, so the picker must not have more segments
        // than the list has entries. The value is stored before the host is asked, so the refresh
        // comes after the change.
        SettingsKeys::whisperSensitivity.set(kSensitivities[index]);
        m_host.refreshWhisperStatus();
    });
    SettingsKeys::whisperMode.onChange(this, [this] { whisperChanged(); });
    SettingsKeys::whisperSensitivity.onChange(
        this, [this] { m_picker->setCurrentIndex(segmentFor(SettingsKeys::whisperSensitivity.storedText())); });
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, this,
            &LabWhisperCard::applyLanguage);
    applyLanguage();
}

void LabWhisperCard::whisperChanged() {
    const bool on = SettingsKeys::whisperMode.value();
    if (on == m_whisperOn) return;
    // Noted before the visibility test, so a card that is off screen still keeps its state and its
    // switch in step.
    m_whisperOn = on;
    m_switch->setChecked(on);
    // A card that is not visible stops here: it posts no notification and asks for no status.
    if (!isVisible()) return;
    // Whoever switched it (this card, a preset, Settings), the status item and the line follow.
    platform::NotificationCenter::shared().post(kMenuBarModeChanged);
    m_host.refreshWhisperStatus();
}

void LabWhisperCard::setStatus(const QString& status) { m_status->setText(status); }

void LabWhisperCard::applyLanguage() {
    m_title->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.whisper")));
    m_hint->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.whisper.hint")));
    m_switch->setText(DisplayPreferencesStore::localized(QStringLiteral("menubar.whisper.toggle")));
    // Has to follow setText(), since it reuses the translated text as the accessible name.
    m_switch->setAccessibleName(m_switch->text());
    m_switch->updateGeometry();
    m_pickerTitle->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.whisper.sensitivity")));
}

}  // namespace vantle
