#pragma once

#include "settings_ui/settings_page.h"

class QComboBox;

namespace vantle {

class FontFamilyPickerView;
class SegmentedPicker;
class SettingsSwitch;

// The Appearance page ("Display"): display mode, font size, the interface
// font, accent, language, the Monitor tab's style and its three section
// switches, and the reset of the accent and the switches.
class SettingsAppearanceSection : public SettingsPage {
    Q_OBJECT
public:
    explicit SettingsAppearanceSection(QWidget* parent = nullptr);

    QComboBox* modePicker() const { return m_mode; }
    SegmentedPicker* fontSizePicker() const { return m_fontSize; }
    FontFamilyPickerView* fontPicker() const { return m_fonts; }
    SegmentedPicker* accentPicker() const { return m_accent; }
    QComboBox* languagePicker() const { return m_language; }
    QComboBox* stylePicker() const { return m_style; }
    SettingsSwitch* perCoreSwitch() const { return m_perCore; }
    SettingsSwitch* fansSwitch() const { return m_fans; }
    SettingsSwitch* processesSwitch() const { return m_processes; }

private:
    void refresh();

    QComboBox* m_mode;
    SegmentedPicker* m_fontSize;
    FontFamilyPickerView* m_fonts;
    SegmentedPicker* m_accent;
    QWidget* m_accentDot;
    QComboBox* m_language;
    QComboBox* m_style;
    SettingsSwitch* m_perCore;
    SettingsSwitch* m_fans;
    SettingsSwitch* m_processes;
};

}  // namespace vantle
