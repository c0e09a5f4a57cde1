#pragma once

#include <QList>
#include <QWidget>

namespace vantle {

class LabCardHost;
class MinimalButton;
class RoleLabel;

// Three one-click setups of whisper mode, the compile-farm mode and the
// menu-bar weather slot, each confirmed with a toast.
class LabPresets : public QWidget {
    Q_OBJECT
public:
    // Whisper on at the chill sensitivity, no weather slot.
    static void applyQuietDay(LabCardHost& host);
    // Whisper off, the compile-farm mode on, the weather slot on.
    static void applyBuildDay(LabCardHost& host);
    // Whisper off, the weather slot on.
    static void applyFullStats(LabCardHost& host);

    explicit LabPresets(LabCardHost& host, QWidget* parent = nullptr);

    const QList<MinimalButton*>& buttons() const { return m_buttons; }

private:
    void applyLanguage();

    RoleLabel* m_title;
    QList<MinimalButton*> m_buttons;
};

}  // namespace vantle
