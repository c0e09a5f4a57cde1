/*
 * Shows whether a compile is running, the switch for the detector's mode and the newest ledger
 * entries. State flows one way: signals from the detector and the ledger call refresh, which has
 * displayFor turn both into plain strings and then applies them to labels made once in the
 * constructor. User actions go to the detector or the ledger and not to the labels, so the display
 * changes when those announce it.
 */
#include "lab_ui/lab_farm_card.h"

#include "foundation/number_text.h"
#include "lab/build_ledger.h"
#include "lab/compile_farm_detector.h"
#include "lab_ui/lab_card_rows.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/minimal_divider.h"
#include "ui_kit/role_label.h"
#include "ui_kit/settings_switch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantle {

// Static and given the time as an argument, so the result depends on nothing but the three inputs
// and needs no widget.
LabFarmCard::Display LabFarmCard::displayFor(const CompileFarmDetector& farm, const BuildLedger& ledger,
                                             const QDateTime& now) {
    Display d;
    // Building is tested first and so wins if the detector is cooling down as well. A build
    // without matched names still gets a status, just without the list.
    if (farm.isBuilding()) {
        d.building = true;
        d.status = farm.matchedNames().isEmpty()
                       ? QStringLiteral("Building…")
                       : QStringLiteral("Building: ") + farm.matchedNames().join(QStringLiteral(", "));
    } else if (farm.isCoolingDown()) {
        d.status = QStringLiteral("Cool-down after compile");
    } else {
        d.status = QStringLiteral("Idle — no compile tools detected");
    }
    d.today = QStringLiteral("Today ") + NumberText::fixed(ledger.todayMinutes(now), 0) + QStringLiteral(" min");
    // mid() returns fewer entries when the ledger is shorter than five, so no length check is
    // needed. The ledger's own order is kept.
    for (const BuildLedgerEntry& entry : ledger.entries().mid(0, kLedgerRows)) d.ledgerRows.append(ledgerRow(entry));
    return d;
}

// A build of 2.34 minutes with a peak of 81.6 and the tools "cc" and "ld" reads "2.3 min · peak
// 82° · cc, ld".
QString LabFarmCard::ledgerRow(const BuildLedgerEntry& entry) {
    return NumberText::fixed(entry.durationMinutes(), 1) + QStringLiteral(" min · peak ") +
           NumberText::fixed(entry.peakTemp, 0) + QStringLiteral("° · ") + entry.tools.join(QStringLiteral(", "));
}

LabFarmCard::LabFarmCard(LabCardHost&, CompileFarmDetector& farm, BuildLedger& ledger, QWidget* parent)
    : QWidget(parent), m_farm(farm), m_ledger(ledger) {
    QVBoxLayout* column = LabCardRows::column(this);
    column->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.farm"))));
    column->addWidget(LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.farm.hint"))));

    m_switch = new SettingsSwitch(DisplayPreferencesStore::localized(QStringLiteral("general.compileFarm")));
    m_switch->setLabelStyle(FontRole::caption, QFont::Normal);
    m_switch->setChecked(CompileFarmDetector::isModeOn());
    // Only the user's press acts; the General page's changes come back through the defaults.
    connect(m_switch, &SettingsSwitch::clicked, this, [this](bool on) { m_farm.setModeOn(on); });
    // The switch reads the mode back from the detector, the same source as its initial state, so a
    // change made elsewhere shows here as well.
    SettingsKeys::compileFarmMode.onChange(this, [this] { m_switch->setChecked(CompileFarmDetector::isModeOn()); });
    column->addWidget(m_switch);

    m_status = new RoleLabel(QString(), FontRole::caption, QFont::DemiBold, RoleLabel::Tone::secondary);
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    m_divider = new MinimalDivider;
    m_divider->setOpacity(kDividerOpacity);
    column->addWidget(m_divider);

    auto* header = new QHBoxLayout;
    header->addWidget(new RoleLabel(DisplayPreferencesStore::localized(QStringLiteral("lab.ledger")), FontRole::caption,
                                    QFont::DemiBold));
    header->addStretch(1);
    m_today = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
    header->addWidget(m_today);
    header->addWidget(new MinimalButton(DisplayPreferencesStore::localized(QStringLiteral("lab.ledger.clear")),
                                        [this] { clearLedger(); }));
    column->addLayout(header);

    // refresh indexes m_rows up to kLedgerRows without checking its size, so exactly that many
    // rows must exist before its first call. They start hidden and take no room in the column
    // until they have an entry.
    for (int i = 0; i < kLedgerRows; ++i) {
        auto* row = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
        row->hide();
        column->addWidget(row);
        m_rows.append(row);
    }
    m_empty = new RoleLabel(QStringLiteral("No finished builds recorded yet."), FontRole::micro, QFont::Normal,
                            RoleLabel::Tone::secondary);
    column->addWidget(m_empty);

    // Connected once all the labels exist, because refresh touches them without null checks. The
    // direct call at the end fills the card without waiting for a first signal.
    connect(&m_farm, &CompileFarmDetector::isBuildingChanged, this, &LabFarmCard::refresh);
    connect(&m_farm, &CompileFarmDetector::isCoolingDownChanged, this, &LabFarmCard::refresh);
    connect(&m_farm, &CompileFarmDetector::matchedNamesChanged, this, &LabFarmCard::refresh);
    connect(&m_ledger, &BuildLedger::entriesChanged, this, &LabFarmCard::refresh);
    refresh();
}

// Leaves the rows alone; they are redrawn when the ledger emits entriesChanged.
void LabFarmCard::clearLedger() { m_ledger.clear(); }

void LabFarmCard::refresh() {
    const Display d = displayFor(m_farm, m_ledger, QDateTime::currentDateTime());
    // The text is compared first so that a signal which leaves the wording unchanged does not set
    // the label again.
    if (m_status->text() != d.status) m_status->setText(d.status);
    if (d.building) {
        m_status->setColor(ThemePalette::orange());
    } else {
        m_status->setTone(RoleLabel::Tone::secondary);
    }
    if (m_today->text() != d.today) m_today->setText(d.today);
    // With two entries, rows 0 and 1 are filled and shown and rows 2 to 4 are hidden. A hidden row
    // keeps its old text, so its visibility has to be checked before its text is read.
    for (int i = 0; i < kLedgerRows; ++i) {
        const bool shown = i < d.ledgerRows.size();
        if (shown && m_rows[i]->text() != d.ledgerRows[i]) m_rows[i]->setText(d.ledgerRows[i]);
        m_rows[i]->setVisible(shown);
    }
    m_empty->setVisible(d.ledgerRows.isEmpty());
}

}  // namespace vantle
