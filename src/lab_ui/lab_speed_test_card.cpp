/*
 * Builds a card from a title row with an "EXP" badge, a hint line and the panel that works with
 * the speed test service.
 */
#include "lab_ui/lab_speed_test_card.h"

#include "lab_ui/lab_card_rows.h"
#include "lab_ui/speed_test_panel.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/capsule_badge.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantle {

// The host parameter is unnamed because nothing here uses it: this card raises no toast itself.
LabSpeedTestCard::LabSpeedTestCard(LabCardHost&, SpeedTestService& service, QWidget* parent) : QWidget(parent) {
    auto* column = LabCardRows::column(this);
    auto* header = new QHBoxLayout;
    header->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.speedtest"))));
    // The stretch takes the spare width, so the badge sits at the right edge.
    header->addStretch(1);
    header->addWidget(new CapsuleBadge(QStringLiteral("EXP"), ThemePalette::purple()));
    column->addLayout(header);
    column->addWidget(LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.speedtest.hint"))));
    m_panel = new SpeedTestPanel(service);
    column->addWidget(m_panel);
}

}  // namespace vantle
