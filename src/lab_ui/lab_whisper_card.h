#pragma once

#include <QWidget>

namespace vantle {

class LabCardHost;
class RoleLabel;
class SegmentedPicker;
class SettingsSwitch;

// Whisper mode from the Lab: its switch, its sensitivity and the tab's
// whisper status line.
class LabWhisperCard : public QWidget {
    Q_OBJECT
public:
    // The picker's segment for a stored sensitivity; -1 for one that is none of the three.
    static int segmentFor(const QString& storedRaw);

    explicit LabWhisperCard(LabCardHost& host, QWidget* parent = nullptr);

    // The tab's whisper status sentence.
    void setStatus(const QString& status);

    SettingsSwitch* whisperSwitch() const { return m_switch; }
    SegmentedPicker* sensitivityPicker() const { return m_picker; }
    RoleLabel* statusLabel() const { return m_status; }

private:
    void whisperChanged();
    void applyLanguage();

    LabCardHost& m_host;
    bool m_whisperOn;
    RoleLabel* m_title;
    RoleLabel* m_hint;
    SettingsSwitch* m_switch;
    RoleLabel* m_pickerTitle;
    SegmentedPicker* m_picker;
    RoleLabel* m_status;
};

}  // namespace vantle
