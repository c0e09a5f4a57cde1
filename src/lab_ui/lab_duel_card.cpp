#include "lab_ui/lab_duel_card.h"

#include "lab_ui/lab_card_rows.h"
#include "lab_ui/lab_duel_header.h"
#include "lab_ui/stress_duel_panel.h"
#include "settings/display_preferences_store.h"
#include "ui_kit/fold_reveal.h"
#include "ui_kit/role_label.h"

#include <QVBoxLayout>

namespace vantle {

LabDuelCard::LabDuelCard(LabCardHost&, StressDuelService& duel, QWidget* parent) : QWidget(parent), m_duel(duel) {
    QVBoxLayout* column = LabCardRows::column(this);
    m_header = new LabDuelHeader(DisplayPreferencesStore::localized(QStringLiteral("lab.duel")),
                                 [this] { toggleDuel(); });
    column->addWidget(m_header);
    // One row for both, no gap between them: mid-fold the card is as tall as
    // what each still shows.
    auto* row = new QWidget;
    auto* folds = new QVBoxLayout(row);
    folds->setContentsMargins(0, 0, 0, 0);
    folds->setSpacing(0);
    m_hintFold = new FoldReveal(VantleMotion::smooth());
    m_hintFold->setContent(LabCardRows::hint(kFoldedHint));
    m_hintFold->setOpen(true);
    folds->addWidget(m_hintFold);
    m_panelFold = new FoldReveal(VantleMotion::smooth());
    connect(m_panelFold, &FoldReveal::settled, this, [this] {
        if (!m_showDuel) m_panelFold->setContent(nullptr);
    });
    folds->addWidget(m_panelFold);
    column->addWidget(row);
}

void LabDuelCard::toggleDuel() {
    m_showDuel = !m_showDuel;
    m_header->setExpanded(m_showDuel);
    // Unfolded again while the last panel still folds away: a new one all the same.
    if (m_showDuel) m_panelFold->setContent(new StressDuelPanel(m_duel));
    m_hintFold->setOpen(!m_showDuel);
    m_panelFold->setOpen(m_showDuel);
}

StressDuelPanel* LabDuelCard::panel() const { return static_cast<StressDuelPanel*>(m_panelFold->content()); }

}  // namespace vantle
