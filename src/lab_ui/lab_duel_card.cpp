#include "lab_ui/lab_duel_card.h"

#include "lab_ui/lab_card_rows.h"
#include "lab_ui/lab_duel_header.h"
#include "lab_ui/stress_duel_panel.h"
#include "settings/display_preferences_store.h"
#include "ui_kit/role_label.h"

#include <QVBoxLayout>

namespace vantle {

LabDuelCard::LabDuelCard(LabCardHost&, StressDuelService& duel, QWidget* parent) : QWidget(parent), m_duel(duel) {
    QVBoxLayout* column = LabCardRows::column(this);
    m_header = new LabDuelHeader(DisplayPreferencesStore::localized(QStringLiteral("lab.duel")),
                                 [this] { toggleDuel(); });
    column->addWidget(m_header);
    m_hint = LabCardRows::hint(kFoldedHint);
    column->addWidget(m_hint);
}

void LabDuelCard::toggleDuel() {
    m_showDuel = !m_showDuel;
    m_header->setExpanded(m_showDuel);
    m_hint->setVisible(!m_showDuel);
    if (m_showDuel) {
        m_panel = new StressDuelPanel(m_duel);
        static_cast<QVBoxLayout*>(layout())->addWidget(m_panel);
    } else {
        delete m_panel;
    }
}

StressDuelPanel* LabDuelCard::panel() const { return m_panel; }

}  // namespace vantle
