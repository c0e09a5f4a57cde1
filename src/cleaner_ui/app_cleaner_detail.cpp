/*
 * Builds and updates the sheet that shows one application with its leftovers and the removal
 * buttons. The constructor lays out the fixed parts once; show() then stores a record with its set
 * of ticked ids and either rebuilds the leftover rows or only corrects their ticks. The sheet
 * removes nothing and does not change the ticked set itself: clicks leave as signals, and the
 * owner answers by calling show() again with the new state.
 */
#include "cleaner_ui/app_cleaner_detail.h"

#include "cleaner_ui/cleaner_texts.h"
#include "settings/theme_palette.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/ui_metrics.h"
#include "foundation/visible_text.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vantle {
namespace {

// Names and paths come from outside the program, so the format is fixed to plain text: otherwise a
// label would guess, and text that looks like markup would be rendered instead of shown.
QLabel* plainLabel(QWidget* parent, const QFont& font, bool secondary) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // The palette's role, so a change of appearance reaches it.
    if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

}  // namespace

AppCleanerDetail::AppCleanerDetail(QWidget* parent) : CleanerPanel(14, parent) {
    const UIMetrics metrics = UIMetrics::of(parent);
    setMinimumWidth(320);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 20, 20, 20);
    box->setSpacing(12);
    m_name = plainLabel(this, metrics.font(FontRole::title, QFont::DemiBold), false);
    m_path = plainLabel(this, metrics.font(FontRole::micro), true);
    m_path->setWordWrap(true);
    m_state = plainLabel(this, metrics.font(FontRole::caption), true);
    m_heading = plainLabel(this, metrics.font(FontRole::label, QFont::DemiBold), false);
    m_heading->setText(QStringLiteral("Leftover files"));
    m_items = new QWidget(this);
    m_itemsBox = new QVBoxLayout(m_items);
    m_itemsBox->setContentsMargins(0, 0, 0, 0);
    m_itemsBox->setSpacing(6);
    box->addWidget(m_name);
    box->addWidget(m_path);
    // The state line: a small busy bar while the leftovers are looked for.
    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(8);
    m_busy = new QProgressBar(this);
    // Equal limits of zero make the bar an endless busy indicator, since the length of the search
    // is not known.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(36, 6);
    stateRow->addWidget(m_busy);
    stateRow->addWidget(m_state, 1);
    box->addLayout(stateRow);
    box->addWidget(m_heading);
    box->addWidget(m_items);

    // Two rows, the removals in one column: the three in a row do not fit a
    // sheet in the popover.
    auto* buttons = new QGridLayout;
    buttons->setSpacing(8);
    m_cancel = new MinimalButton(
        QStringLiteral("Cancel"), [this] { Q_EMIT cancelRequested(); }, QColor(), false, this);
    // The flag tells the owner whether the application itself goes too: true here, false for
    // "Remove Selected".
    m_moveApp = new MinimalButton(
        QStringLiteral("Move App to Trash"), [this] { Q_EMIT trashRequested(true); }, ThemePalette::red(), false, this);
    m_removeSelected = new MinimalButton(
        QStringLiteral("Remove Selected"), [this] { Q_EMIT trashRequested(false); }, ThemePalette::blue(), false, this);
    m_moveApp->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_removeSelected->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    buttons->addWidget(m_moveApp, 0, 2);
    buttons->addWidget(m_cancel, 1, 0);
    buttons->setColumnStretch(1, 1);
    buttons->addWidget(m_removeSelected, 1, 2);
    box->addLayout(buttons);
}

void AppCleanerDetail::show(const InstalledApp& app, const QSet<QString>& ticked) {
    // Must be worked out before m_app is overwritten below. Rebuilding only on a real difference
    // keeps the check boxes alive while the user ticks them, so focus and a click in progress are
    // not lost.
    const bool sameItems = m_shown && app.id == m_app.id && app.leftovers == m_app.leftovers &&
                           app.leftoversLoaded == m_app.leftoversLoaded && app.name == m_app.name &&
                           app.removable == m_app.removable;
    m_app = app;
    m_ticked = ticked;
    m_shown = true;
    if (!sameItems) {
        rebuildItems();
    } else {
        for (qsizetype i = 0; i < m_toggles.size() && i < m_app.leftovers.size(); ++i) {
            // Without the blocker, setChecked() would emit toggled as if the user had clicked, and
            // the owner would call back into show() from within this loop.
            const QSignalBlocker quiet(m_toggles[i]);
            m_toggles[i]->setChecked(m_ticked.contains(m_app.leftovers[i].id));
        }
    }
    updateButtons();
}

void AppCleanerDetail::updateButtons() {
    bool anyTicked = false;
    // Goes through the record's leftovers rather than testing whether m_ticked is empty: a ticked
    // id that the record no longer holds must not enable the button.
    for (const AppLeftover& item : m_app.leftovers) anyTicked = anyTicked || m_ticked.contains(item.id);
    // Nothing ticked is nothing to remove; an application of the system stays.
    m_removeSelected->setDisabled(!anyTicked);
    m_moveApp->setDisabled(!m_app.removable);
    m_moveApp->setToolTip(m_app.removable ? QString() : QStringLiteral("Installed by the system's package manager"));
}

void AppCleanerDetail::rebuildItems() {
    m_name->setText(VisibleText::of(m_app.name));
    m_path->setText(VisibleText::of(m_app.path));
    // Later: the request may come from one of these check boxes.
    for (QWidget* row : m_items->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Deletion waits for the event loop, so the old rows are hidden now; hidden widgets take
        // no room in the layout when the sheet is sized below.
        row->hide();
        row->deleteLater();
    }
    m_toggles.clear();
    // Three states follow from this: still loading shows the busy bar and the scanning text,
    // loaded but empty shows only the text, and loaded with items shows the heading and the rows.
    const bool hasItems = m_app.leftoversLoaded && !m_app.leftovers.isEmpty();
    m_state->setVisible(!hasItems);
    m_busy->setVisible(!m_app.leftoversLoaded);
    m_heading->setVisible(hasItems);
    m_items->setVisible(hasItems);
    m_state->setText(m_app.leftoversLoaded ? QStringLiteral("No leftover files found")
                                           : QStringLiteral("Scanning leftovers…"));
    const UIMetrics metrics = UIMetrics::of(this);
    for (const AppLeftover& item : m_app.leftovers) {
        if (!hasItems) break;
        auto* row = new QWidget(m_items);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* toggle = new QCheckBox(item.label, row);
        toggle->setFont(metrics.font(FontRole::caption));
        // Set before the signal is connected, so the initial tick is not reported as a change by
        // the user.
        toggle->setChecked(m_ticked.contains(item.id));
        toggle->setToolTip(VisibleText::of(item.path));
        // The id is captured by value because item refers into m_app, which the next show()
        // replaces.
        connect(toggle, &QCheckBox::toggled, this, [this, id = item.id](bool on) { Q_EMIT toggled(id, on); });
        auto* size = plainLabel(row, metrics.font(FontRole::micro), true);
        size->setText(CleanerTexts::sizeText(item.bytes));
        line->addWidget(toggle);
        line->addStretch(1);
        line->addWidget(size);
        m_itemsBox->addWidget(row);
        // Kept in the order of m_app.leftovers: show() pairs the two lists by index.
        m_toggles.append(toggle);
    }
    adjustSize();
}

}  // namespace vantle
