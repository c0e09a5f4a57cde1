/*
 * Lets the user choose a burst length and start it through ChaosBlip. The slider counts whole
 * steps of kStep, and setChaosSeconds() keeps the stored length, the label and the slider in
 * agreement whichever side the change comes from. fire() only passes the length on; the button
 * title and the note come back through the blip's signals, which lead to refresh().
 */
#include "lab_ui/lab_chaos_card.h"

#include "foundation/number_text.h"
#include "lab/chaos_blip.h"
#include "lab_ui/lab_card_rows.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/page_slider.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace vantle {

namespace {
// Clamps first, then rounds to the nearest step: 0.8 s gives lround(3.2) = 3, and 5 s is cut to 2
// s and gives 8.
int sliderSteps(double seconds) { return int(std::lround(ChaosBlip::clampedSeconds(seconds) / LabChaosCard::kStep)); }
}  // namespace

QString LabChaosCard::secondsText(double seconds) { return NumberText::fixed(seconds, 1) + QLatin1Char('s'); }

LabChaosCard::LabChaosCard(LabCardHost&, ChaosBlip& chaos, QWidget* parent) : QWidget(parent), m_chaos(chaos) {
    QVBoxLayout* column = LabCardRows::column(this);
    column->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.chaos"))));
    RoleLabel* hint = LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.chaos.hint")));
    hint->setColor(ThemePalette::orange());
    column->addWidget(hint);

    auto* secondsRow = new QHBoxLayout;
    m_seconds = new RoleLabel(secondsText(m_chaosSeconds), FontRole::caption);
    secondsRow->addWidget(m_seconds);
    m_slider = new PageSlider(Qt::Horizontal);
    m_slider->setRange(sliderSteps(ChaosBlip::kMinSeconds), sliderSteps(ChaosBlip::kMaxSeconds));
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    // Set before the connect below, so the starting value of 1 s, step 4, does not call
    // setChaosSeconds().
    m_slider->setValue(sliderSteps(m_chaosSeconds));
    m_slider->setAccessibleName(QStringLiteral("Chaos blip length"));
    connect(m_slider, &QSlider::valueChanged, this, [this](int steps) { setChaosSeconds(steps * kStep); });
    secondsRow->addWidget(m_slider, 1);
    column->addLayout(secondsRow);

    m_button = new MinimalButton(QString(), [this] { fire(); });
    column->addWidget(m_button, 0, Qt::AlignLeft);
    m_note = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
    m_note->setWordWrap(true);
    column->addWidget(m_note);

    connect(&m_chaos, &ChaosBlip::isRunningChanged, this, &LabChaosCard::refresh);
    connect(&m_chaos, &ChaosBlip::lastNoteChanged, this, &LabChaosCard::refresh);
    refresh();
}

// Stores the snapped length, not the argument: 1.3 becomes 5 steps, so 1.25. Moving the slider
// calls this method again through valueChanged; the second pass finds the same step and changes
// nothing, which ends the loop.
void LabChaosCard::setChaosSeconds(double seconds) {
    const int steps = sliderSteps(seconds);
    m_chaosSeconds = steps * kStep;
    const QString text = secondsText(m_chaosSeconds);
    if (m_seconds->text() != text) m_seconds->setText(text);
    if (m_slider->value() != steps) m_slider->setValue(steps);
}

// Ignored by the blip while one runs; the button stays enabled and says so.
void LabChaosCard::fire() { m_chaos.run(m_chaosSeconds); }

void LabChaosCard::refresh() {
    const QString title = m_chaos.isRunning() ? QStringLiteral("Running…") : QStringLiteral("Fire chaos blip");
    if (m_button->text() != title) m_button->setText(title);
    if (m_note->text() != m_chaos.lastNote()) m_note->setText(m_chaos.lastNote());
    // A hidden label takes no room in the column, so an empty note leaves no blank line.
    m_note->setVisible(!m_chaos.lastNote().isEmpty());
}

}  // namespace vantle
