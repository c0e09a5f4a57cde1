#pragma once

#include "settings/menu_bar_slot.h"
#include "settings_ui/settings_page.h"

#include <QAbstractButton>

class QComboBox;
class QVBoxLayout;

namespace vantle {

class SegmentedPicker;
class SettingsSwitch;

// The Menubar page: presets with a one-step restore, layout, density, the
// left-click action, the slots with their order, a preview of the status
// text, and in prerelease builds whisper mode.
class SettingsMenubarSection : public SettingsPage {
    Q_OBJECT
public:
    explicit SettingsMenubarSection(QWidget* parent = nullptr);

    // The enabled slots in the saved order, and the offered ones not saved.
    static QList<MenuBarSlot> enabledSlots();
    static QList<MenuBarSlot> disabledSlots();
    static QString previewText();

    SegmentedPicker* presetPicker() const { return m_presets; }
    QWidget* restoreButton() const { return m_restore; }
    QComboBox* layoutPicker() const { return m_layout; }
    SegmentedPicker* densityPicker() const { return m_density; }
    SegmentedPicker* clickPicker() const { return m_click; }
    // The switch of a slot, enabled or not.
    SettingsSwitch* slotSwitch(MenuBarSlot slot) const;
    QAbstractButton* moveButton(MenuBarSlot slot, int offset) const;
    QString shownPreview() const;
    SettingsSwitch* whisperSwitch() const { return m_whisper; }
    SegmentedPicker* sensitivityPicker() const { return m_sensitivity; }
    QWidget* resetButton() const { return m_reset; }

private:
    void refresh();
    void rebuildSlots();
    // After every preset, restore, reset, slot switch and move.
    void slotsChanged();
    void chooseLayout(int index);

    SegmentedPicker* m_presets;
    QWidget* m_restore;
    QComboBox* m_layout;
    SegmentedPicker* m_density;
    SegmentedPicker* m_click;
    QWidget* m_slots;
    QVBoxLayout* m_slotColumn;
    RoleLabel* m_preview;
    SettingsSwitch* m_whisper = nullptr;
    SegmentedPicker* m_sensitivity = nullptr;
    QWidget* m_reset;
};

}  // namespace vantle
