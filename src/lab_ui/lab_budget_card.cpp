/*
 * Shows the budget store's figures and writes the slider's moves back as a new goal. Store changes
 * lead to refresh(), which turns the raw numbers into a Display and touches the widgets only when
 * that differs from the one shown. The slider covers a narrower range than the store accepts, so
 * values set by refresh() must not travel back as goals.
 */
#include "lab_ui/lab_budget_card.h"

#include "foundation/number_text.h"
#include "lab/soc_budget_store.h"
#include "lab_ui/lab_card_rows.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/page_slider.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantle {

LabBudgetCard::Display LabBudgetCard::displayFor(double goalWh, double usedWh, double heatMinutes,
                                                 double fractionUsed) {
    Display d;
    // A goal of 120 Wh puts the slider at its end, 80, while the text still says 120 Wh. The
    // finite check comes first because rounding a value that is not a number has no defined
    // result.
    d.sliderValue = std::isfinite(goalWh)
                        ? int(std::lround(std::clamp(goalWh, double(kSliderMinimum), double(kSliderMaximum))))
                        : kSliderMinimum;
    d.goalText = NumberText::fixed(goalWh, 0) + QStringLiteral(" Wh");
    d.barFraction = std::isfinite(fractionUsed) ? std::clamp(fractionUsed, 0.0, 1.0) : 0;
    // Uses the unclamped share, as the bar's own value stops at 1. Exactly 1.0 is not over yet,
    // and a share that is not a number compares false.
    d.over = fractionUsed > 1.0;
    d.usageText = NumberText::fixed(usedWh, 2) + QStringLiteral(" / ") + NumberText::fixed(goalWh, 0) +
                  QStringLiteral(" Wh est. · heat-min ") + NumberText::fixed(heatMinutes, 1);
    return d;
}

LabBudgetCard::LabBudgetCard(LabCardHost&, SOCBudgetStore& budget, QWidget* parent)
    : QWidget(parent), m_budget(budget) {
    auto* column = LabCardRows::column(this);
    column->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.budget"))));
    column->addWidget(LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.budget.hint"))));

    auto* goalRow = new QHBoxLayout;
    const QString goalLabel = DisplayPreferencesStore::localized(QStringLiteral("lab.budget.goal"));
    goalRow->addWidget(new RoleLabel(goalLabel, FontRole::caption));
    goalRow->addStretch(1);
    m_slider = new PageSlider(Qt::Horizontal);
    m_slider->setRange(kSliderMinimum, kSliderMaximum);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(5);
    m_slider->setMaximumWidth(160);
    m_slider->setAccessibleName(goalLabel);
    goalRow->addWidget(m_slider, 1);
    m_goal = new RoleLabel(QString(), FontRole::caption, QFont::DemiBold);
    m_goal->setFixedWidth(48);
    m_goal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    goalRow->addWidget(m_goal);
    column->addLayout(goalRow);

    m_bar = new QProgressBar;
    // A thousand steps let the bar move by a tenth of a percent: a share of 0.256 becomes 256.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    column->addWidget(m_bar);
    m_usage = new RoleLabel(QString(), FontRole::caption);
    column->addWidget(m_usage);

    // Values set from the store are blocked, so only the user's moves set a goal.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { m_budget.setGoal(std::clamp(value, kSliderMinimum, kSliderMaximum)); });
    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&m_budget);
    // Fills the labels, which are created empty, and sets m_shown, which shown() dereferences
    // without a check.
    refresh();
}

void LabBudgetCard::refresh() {
    const Display d = displayFor(m_budget.goalWh(), m_budget.usedWh(), m_budget.heatMinutes(), m_budget.fractionUsed());
    // On the first call m_shown is empty and compares unequal, so everything gets set once.
    if (m_shown == d) return;
    m_shown = d;
    // While the user holds the handle it is left alone, so a store update does not pull it away.
    if (m_slider->value() != d.sliderValue && !m_slider->isSliderDown()) {
        // Without the block, showing a stored goal of 120 would emit valueChanged with 80, and the
        // handler would store that as the new goal.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(d.sliderValue);
    }
    m_goal->setText(d.goalText);
    m_bar->setValue(int(std::lround(d.barFraction * 1000)));
    // Works on a copy of the bar's palette, so only the highlight colour changes.
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Highlight, d.over ? ThemePalette::red() : ThemePalette::orange());
    m_bar->setPalette(palette);
    m_usage->setText(d.usageText);
    // Both branches are needed because the label is reused: a higher goal or a new day can end the
    // overrun, and the red must then go.
    if (d.over) {
        m_usage->setColor(ThemePalette::red());
    } else {
        m_usage->setTone(RoleLabel::Tone::secondary);
    }
}

}  // namespace vantle
