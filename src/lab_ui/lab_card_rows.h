#pragma once

#include "settings/setting.h"
#include "ui_kit/font_role.h"

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

namespace vantle {

class RoleLabel;
class SettingsSwitch;

// The rows every Lab card shares, in the Lab's text styles.
class LabCardRows {
public:
    LabCardRows() = delete;

    // The card's column: rows top to bottom, 8 points apart, no margins (the
    // tab's frame insets them).
    static QVBoxLayout* column(QWidget* card);
    // Label size, semibold, primary.
    static RoleLabel* title(const QString& text);
    // Micro size, regular, secondary, wrapped to the card's width.
    static RoleLabel* hint(const QString& text);
    // What a card's status line says, and whether something is active.
    struct Status {
        QString text;
        bool active = false;
        bool operator==(const Status&) const = default;
    };
    // Semibold orange while active, else regular secondary, in `role`.
    static void show(RoleLabel* label, const Status& status, FontRole role = FontRole::caption);

    // A card that is one switch of a setting: the title and hint of
    // `titleKey` ("<titleKey>.hint"), the switch labelled at caption size, and
    // a status line. `refresh` runs whenever the setting is written, from the
    // card or from anywhere else.
    struct SwitchRows {
        SettingsSwitch* toggle;
        RoleLabel* status;
    };
    static SwitchRows switchCard(QWidget* card, const QString& titleKey, const QString& switchLabel,
                                 const Setting<bool>& setting, const std::function<void()>& refresh);
};

}  // namespace vantle
