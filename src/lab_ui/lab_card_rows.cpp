/*
 * Builds the widgets that the cards have in common and hands them back to the caller. title() and
 * hint() return labels without a parent, so the caller must put them in a layout, as switchCard()
 * does. switchCard() leaves the status text empty and the switch unconnected; both are up to the
 * card.
 */
#include "lab_ui/lab_card_rows.h"

#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/role_label.h"
#include "ui_kit/settings_switch.h"

#include <QVBoxLayout>

namespace vantle {

QVBoxLayout* LabCardRows::column(QWidget* card) {
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return column;
}

RoleLabel* LabCardRows::title(const QString& text) {
    return new RoleLabel(text, FontRole::label, QFont::DemiBold, RoleLabel::Tone::primary);
}

RoleLabel* LabCardRows::hint(const QString& text) {
    auto* hint = new RoleLabel(text, FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
    hint->setWordWrap(true);
    return hint;
}

void LabCardRows::show(RoleLabel* label, const Status& status, FontRole role) {
    label->setText(status.text);
    // The same label goes back and forth between the two states, so weight and colour are set on
    // each call; otherwise an idle line would stay orange.
    label->setRole(role, status.active ? QFont::DemiBold : QFont::Normal);
    if (status.active) {
        label->setColor(ThemePalette::orange());
    } else {
        label->setTone(RoleLabel::Tone::secondary);
    }
}

LabCardRows::SwitchRows LabCardRows::switchCard(QWidget* card, const QString& titleKey, const QString& switchLabel,
                                                const Setting<bool>& setting, const std::function<void()>& refresh) {
    auto* column = LabCardRows::column(card);
    column->addWidget(title(DisplayPreferencesStore::localized(titleKey)));
    column->addWidget(hint(DisplayPreferencesStore::localized(titleKey + QStringLiteral(".hint"))));
    auto* toggle = new SettingsSwitch(switchLabel);
    toggle->setLabelStyle(FontRole::caption, QFont::Normal);
    column->addWidget(toggle);
    auto* status = new RoleLabel(QString(), FontRole::caption);
    status->setWordWrap(true);
    column->addWidget(status);
    // The caller has not stored the returned pointers yet, so `refresh` must not run before this
    // method returns.
    setting.onChange(card, refresh);
    return {toggle, status};
}

}  // namespace vantle
