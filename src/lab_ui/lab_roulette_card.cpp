/*
 * Shows the core picked by the roulette store with its current load and clock, and starts a spin
 * on a click. A new pick, the start or end of a spin, new core readings and a new accent all lead
 * to refresh(), which gets the wanted state from displayFor() and applies it to the label and the
 * button. The card stores no index of its own, so the numbers come from the monitor's present list
 * each time.
 */
#include "lab_ui/lab_roulette_card.h"

#include "foundation/number_text.h"
#include "foundation/snapshot_part.h"
#include "lab/core_roulette_store.h"
#include "lab_ui/lab_card_rows.h"
#include "sampling/cpu_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include <QVBoxLayout>

namespace vantle {

LabRouletteCard::Display LabRouletteCard::displayFor(std::optional<int> selectedIndex, bool spinning,
                                                     const QList<CoreInfo>& cores, const QColor& accent) {
    Display d;
    // Depends on the spin alone, so the button can read "Spinning…" while no core is shown yet.
    d.buttonTitle = spinning ? QStringLiteral("Spinning…") : QStringLiteral("Spin");
    // An index past the list (the cores changed since the spin) shows no core.
    if (selectedIndex && *selectedIndex >= 0 && *selectedIndex < cores.size()) {
        const CoreInfo& core = cores[*selectedIndex];
        // The index is printed as it is, so the first core is "Core 0". Index 3 at 87 % and 3200
        // MHz gives "Core 3 · 87% · 3200 MHz".
        d.result = QStringLiteral("Core ") + QString::number(*selectedIndex) + QStringLiteral(" · ") +
                   NumberText::fixed(core.usage, 0) + QStringLiteral("% · ") + NumberText::fixed(core.clockMHz, 0) +
                   QStringLiteral(" MHz");
        d.picked = true;
        d.color = spinning ? ThemePalette::purple() : accent;
    } else {
        // The colour stays invalid and picked stays false, which refresh() turns into the
        // secondary tone and regular weight.
        d.result = QStringLiteral("Spin to pick a core");
    }
    return d;
}

LabRouletteCard::LabRouletteCard(LabCardHost&, CoreRouletteStore& roulette, CPUMonitor& cpu, QWidget* parent)
    : QWidget(parent), m_roulette(roulette), m_cpu(cpu) {
    QVBoxLayout* column = LabCardRows::column(this);
    column->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.roulette"))));
    column->addWidget(LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.roulette.hint"))));
    m_result = new RoleLabel(QString(), FontRole::caption);
    column->addWidget(m_result);
    // The core list is read at the click, so the spin works on the latest readings and not on
    // those from construction.
    m_button = new MinimalButton(QString(), [this] { m_roulette.spin(m_cpu.cores()); });
    column->addWidget(m_button, 0, Qt::AlignLeft);

    connect(&m_roulette, &CoreRouletteStore::selectedIndexChanged, this, &LabRouletteCard::refresh);
    connect(&m_roulette, &CoreRouletteStore::spinningChanged, this, &LabRouletteCard::refresh);
    SnapshotPart::follow(
        m_cpu, this, [](const CPUSnapshot& s) { return s.cores; }, [this] { refresh(); });
    connect(&UICustomizationStore::shared(), &UICustomizationStore::accentPresetChanged, this,
            &LabRouletteCard::refresh);
    refresh();
}

void LabRouletteCard::refresh() {
    const Display d = displayFor(m_roulette.selectedIndex(), m_roulette.spinning(), m_cpu.cores(),
                                 UICustomizationStore::shared().accentColor());
    if (m_result->text() != d.result) m_result->setText(d.result);
    // The weight is set only when a core appears or disappears, not at every new reading.
    if (d.picked != m_picked) {
        m_picked = d.picked;
        m_result->setRole(FontRole::caption, m_picked ? QFont::DemiBold : QFont::Normal);
    }
    // Applied without a comparison, because the accent or the spin can change the colour while the
    // text stays the same.
    if (d.color.isValid()) {
        m_result->setColor(d.color);
    } else {
        m_result->setTone(RoleLabel::Tone::secondary);
    }
    if (m_button->text() != d.buttonTitle) m_button->setText(d.buttonTitle);
}

}  // namespace vantle
