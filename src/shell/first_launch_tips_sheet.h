#pragma once

#include "settings/menu_bar_preset.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace vantle {

// The welcome shown the first time the content comes up: three quick-start
// steps and a choice of menu-bar preset, closed by "Got it — open monitor".
class FirstLaunchTipsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximumWidth = 380;

    // "Laptop: CPU · Temp · Battery", "Minimal: CPU only".
    static QString presetDescription(MenuBarPreset preset);

    explicit FirstLaunchTipsSheet(QWidget* parent = nullptr);

    MenuBarPreset chosenPreset() const { return m_chosen; }
    // What a press on a preset's button does: only the choice changes.
    void choose(MenuBarPreset preset);
    // "Got it": applies the chosen preset, records that the tips were seen and closes.
    void confirm();

    QAbstractButton* presetButton(MenuBarPreset preset) const;
    QAbstractButton* confirmButton() const { return m_confirm; }
    QString descriptionText() const;

Q_SIGNALS:
    // The presenting view's flag turns false: the sheet is to close.
    void dismissed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MenuBarPreset m_chosen = MenuBarPreset::laptop;
    QList<QAbstractButton*> m_presetButtons;
    QAbstractButton* m_confirm;
    QLabel* m_description;
};

}  // namespace vantle
