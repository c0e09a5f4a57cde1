/*
 * Sets up a scrolling column and the builders that fill it from top to bottom, in the order they
 * are called. A builder gives its control the starting value before it connects the callback, so
 * building a page reports no change. Controls land in the column through add, except buttons meant
 * for a row, which go into that row's own layout. A metrics change arrives in event and sets the
 * margins anew.
 */
#include "settings_ui/settings_page.h"

#include "settings/display_preferences_store.h"
#include "ui_kit/segmented_picker.h"
#include "settings_ui/settings_slider_row.h"
#include "ui_kit/accessible_description.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/minimal_divider.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/settings_switch.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vantle {

SettingsPage::SettingsPage(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which lets long labels wrap; there is no horizontal
    // bar to reach text that runs past the edge.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always on, the width left for the column does not depend on whether the content
    // fits, so text does not wrap anew when it grows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ViewTheme::useSlimScrollBars(this);
    viewport()->setAutoFillBackground(false);
    m_content = new QWidget(this);
    m_content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_content);
    m_column->setSpacing(kSpacing);
    // Top only: aligned left as well, the column would keep to its own width.
    m_column->setAlignment(Qt::AlignTop);
    setWidget(m_content);
    applyMetrics();
}

QString SettingsPage::text(const QString& key) { return DisplayPreferencesStore::localized(key); }

bool SettingsPage::event(QEvent* event) {
    if (ViewTheme::isMetricsChange(event)) applyMetrics();
    return QScrollArea::event(event);
}

void SettingsPage::applyMetrics() {
    // The cast drops the fraction: padding of 16.8 becomes 16.
    const int pad = int(UIMetrics::of(this).hPad);
    m_column->setContentsMargins(pad, kSpacing, pad, kSpacing);
}

void SettingsPage::add(QWidget* widget, int extraAbove) {
    // This comes on top of the column's own spacing: with 4 extra, a widget stands 14 + 4 = 18
    // points below the one before it.
    if (extraAbove > 0) m_column->addSpacing(extraAbove);
    m_column->addWidget(widget);
}

RoleLabel* SettingsPage::addText(const QString& text, FontRole role, QFont::Weight weight, RoleLabel::Tone tone,
                                 int extraAbove) {
    auto* label = new RoleLabel(text, role, weight, tone, m_content);
    label->setWordWrap(true);
    add(label, extraAbove);
    return label;
}

SettingsSwitch* SettingsPage::addSwitch(const QString& label, bool on, std::function<void(bool)> changed) {
    auto* control = new SettingsSwitch(label, m_content);
    control->setChecked(on);
    // clicked follows the user's action and not setChecked, so a page may move the switch from
    // code without running the callback.
    connect(control, &QAbstractButton::clicked, this, [changed = std::move(changed)](bool value) { changed(value); });
    add(control);
    return control;
}

RoleLabel* SettingsPage::addHeader(const QString& text, int extraAbove) {
    m_header = text;
    return addText(text, FontRole::label, QFont::DemiBold, RoleLabel::Tone::primary, extraAbove);
}

SegmentedPicker* SettingsPage::addSegmented(const QStringList& titles, int current,
                                            std::function<void(int)> activated) {
    auto* picker = new SegmentedPicker(titles, m_content);
    picker->setCurrentIndex(current);
    // The name is that of the last header added, so a header must come before its pickers; without
    // one the name is empty.
    picker->setAccessibleName(m_header);
    connect(picker, &SegmentedPicker::activated, this, std::move(activated));
    add(picker);
    return picker;
}

QComboBox* SettingsPage::addMenu(const QString& title, const QStringList& entries, int current,
                                 std::function<void(int)> activated) {
    auto* menu = new QComboBox(m_content);
    menu->addItems(entries);
    menu->setCurrentIndex(current);
    // A screen reader names a menu by its choice alone: say what it chooses too.
    AccessibleDescription::describe(
        menu, AccessibleDescription::Role::menu, [title] { return title; }, [menu] { return menu->currentText(); });
    // This signal also follows a choice set from code, so the announcement keeps up with the text
    // shown.
    connect(menu, &QComboBox::currentIndexChanged, menu, [menu] { AccessibleDescription::announce(menu); });
    menu->setToolTip(title);
    menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated comes from the user's choice alone, and also when the entry already chosen is
    // picked again.
    connect(menu, &QComboBox::activated, this, std::move(activated));
    add(menu);
    return menu;
}

SettingsSliderRow* SettingsPage::addSlider(const QString& label, int minimum, int maximum, double value,
                                           std::function<void(double)> moved) {
    auto* row = new SettingsSliderRow(label, minimum, maximum, m_content);
    row->setValue(value);
    connect(row, &SettingsSliderRow::moved, this, std::move(moved));
    add(row);
    return row;
}

MinimalButton* SettingsPage::addButton(const QString& title, std::function<void()> action, QWidget* row) {
    auto* button = new MinimalButton(title, std::move(action), QColor(), false, row ? row : m_content);
    if (row) {
        // The row must come from addRow, whose last item is a stretch. Inserting before it keeps
        // the buttons in call order: the first goes in at 0, the second at 1.
        static_cast<QHBoxLayout*>(row->layout())->insertWidget(row->layout()->count() - 1, button);
    } else {
        add(button);
    }
    return button;
}

PlainTextButton* SettingsPage::addPlainButton(const QString& title, std::function<void()> action, int extraAbove) {
    auto* button = new PlainTextButton(title, FontRole::caption, std::move(action), m_content);
    add(button, extraAbove);
    return button;
}

// Each side gets 4 points besides the column's 14, so 18 in all.
void SettingsPage::addDivider() {
    m_column->addSpacing(4);
    add(new MinimalDivider(m_content));
    m_column->addSpacing(4);
}

QWidget* SettingsPage::addRow() {
    auto* row = new QWidget(m_content);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    // The stretch holds the buttons at the leading edge and must stay the last item, as addButton
    // counts on it.
    box->addStretch(1);
    add(row);
    return row;
}

}  // namespace vantle
