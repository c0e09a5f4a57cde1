/*
 * Shows the Bitcoin price, a stress test button and a benchmark button with its scores. applyTexts
 * sets the fixed captions, while refresh sets whatever depends on state, button texts included,
 * from the price monitor, the two tools and the low-battery automation. Both buttons take the
 * running state of both tools into account, so a change in one tool has to update the other's
 * button too.
 */
#include "monitor_ui/monitor_tools_section_view.h"

#include "battery/low_battery_automation.h"
#include "sampling/btc_price_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "tools/benchmark_runner.h"
#include "tools/monitor_tool_actions.h"
#include "tools/stress_tester.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/role_label.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantle {
namespace {

// An absent score gives the dash, while a score of 0 is shown as 0.
QString score(std::optional<double> value) { return value ? ReadingText::format("%.0f", *value) : ReadingText::dash; }

}  // namespace

// For example, 1234.6 and no multi-core score give "1-core 1235 · multi —".
QString MonitorToolsSectionView::scoresText(std::optional<double> singleCore, std::optional<double> multiCore) {
    return QStringLiteral("1-core ") + score(singleCore) + QStringLiteral(" · multi ") + score(multiCore);
}

// The monitor and the two tools are kept by reference and must outlive the section. The accent
// passed to the base is an invalid colour, which refresh replaces with the theme's secondary text
// colour.
MonitorToolsSectionView::MonitorToolsSectionView(BTCPriceMonitor& btc, StressTester& stress, BenchmarkRunner& bench,
                                                 QWidget* parent)
    : MonitorSection(QString(), QColor(), SettingsKeys::sectionExpandedSettings, parent),
      m_btc(btc),
      m_stress(stress),
      m_bench(bench) {
    m_bitcoin = new MonitorRow(QString(), QString());
    content()->addWidget(m_bitcoin);

    auto* stressRow = new QHBoxLayout;
    m_stressLabel = new RoleLabel(QString(), FontRole::label, QFont::Normal, RoleLabel::Tone::secondary);
    stressRow->addWidget(m_stressLabel);
    stressRow->addStretch(1);
    m_stressButton = new MinimalButton(QString(), [this] { MonitorToolActions::toggleStress(m_stress); });
    stressRow->addWidget(m_stressButton);
    content()->addLayout(stressRow);

    auto* benchRow = new QHBoxLayout;
    auto* benchTexts = new QVBoxLayout;
    benchTexts->setSpacing(2);
    m_benchLabel = new RoleLabel(QString(), FontRole::label, QFont::Normal, RoleLabel::Tone::secondary);
    m_scores = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary);
    benchTexts->addWidget(m_benchLabel);
    benchTexts->addWidget(m_scores);
    benchRow->addLayout(benchTexts);
    benchRow->addStretch(1);
    m_benchButton = new MinimalButton(QString(), [this] { m_bench.run(); });
    benchRow->addWidget(m_benchButton);
    content()->addLayout(benchRow);
    // The section keeps 12 points below its hairline.
    layout()->setContentsMargins(0, 0, 0, 12);

    // The price, the scores and the button states come from these four; leaving one out would let
    // its part of the section go stale. Comes after the widgets, which refresh uses without a null
    // check.
    follow({&m_btc, &m_stress, &m_bench, &LowBatteryAutomation::shared()});
}

void MonitorToolsSectionView::applyTexts() {
    setTitle(DisplayPreferencesStore::localized(QStringLiteral("section.tools")));
    setSummary(DisplayPreferencesStore::localized(QStringLiteral("section.tools.summary")));
    m_bitcoin->setLabel(DisplayPreferencesStore::localized(QStringLiteral("row.bitcoin")));
    m_stressLabel->setText(DisplayPreferencesStore::localized(QStringLiteral("row.stress")));
    m_benchLabel->setText(DisplayPreferencesStore::localized(QStringLiteral("row.benchmark")));
}

void MonitorToolsSectionView::refresh() {
    // Set before the expanded check, so the accent is updated while the section is collapsed too.
    setAccent(ViewTheme::secondaryText(this));
    if (!isExpanded()) return;
    // An empty text means there is no price to show, and the whole row is hidden instead of
    // showing a dash.
    const QString price = BTCPriceMonitor::priceText(m_btc.snapshot());
    m_bitcoin->setVisible(!price.isEmpty());
    if (!price.isEmpty()) m_bitcoin->setValue(price);

    using Role = MonitorToolActions::StressButton::Role;
    // The decision is made from the two running flags and the automation's mute setting. Its role
    // picks the text and tint in the switch, while its disabled flag is applied separately
    // afterwards.
    const auto stress = MonitorToolActions::stressButtonFor(m_stress.isRunning(), m_bench.isRunning(),
                                                            LowBatteryAutomation::shared().muteStressTools());
    switch (stress.role) {
    case Role::Stop:
        m_stressButton->setText(DisplayPreferencesStore::localized(QStringLiteral("btn.stop")));
        m_stressButton->setTint(ThemePalette::red());
        break;
    case Role::Muted:
        m_stressButton->setText(QStringLiteral("Muted"));
        m_stressButton->setTint(ThemePalette::orange());
        break;
    case Role::Start:
        m_stressButton->setText(DisplayPreferencesStore::localized(QStringLiteral("btn.start")));
        m_stressButton->setTint(ThemePalette::orange());
        break;
    }
    m_stressButton->setDisabled(stress.disabled);

    m_scores->setText(scoresText(m_bench.singleCoreScore(), m_bench.multiCoreScore()));
    // Text and disabled state are decided apart: while the benchmark runs, the button takes the
    // running text and is disabled; while only the stress test runs, it keeps the run text but is
    // disabled as well.
    m_benchButton->setText(DisplayPreferencesStore::localized(m_bench.isRunning() ? QStringLiteral("btn.running")
                                                                                  : QStringLiteral("btn.run")));
    m_benchButton->setTint(UICustomizationStore::shared().accentColor());
    m_benchButton->setDisabled(m_bench.isRunning() || m_stress.isRunning());
}

}  // namespace vantle
