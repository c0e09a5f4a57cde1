/*
 * Filters the font catalogue by search text and category and shows the matches as clickable rows
 * in a scrolling list. Data runs one way: a click on a row or its star only writes to the shared
 * DisplayPreferencesStore, and the store's change signals, like a new search text or category,
 * lead to rebuildList, which discards the rows and makes new ones. The rows are not kept in a
 * member: rows() reads them back from the layout, which is the single record of what is listed. An
 * event filter on the rows handles keyboard movement and scrolling.
 */
#include "settings_ui/font_family_picker_view.h"

#include "settings/display_preferences_store.h"
#include "settings/ui_font_category.h"
#include "settings_ui/font_category_chip.h"
#include "settings_ui/font_choice_row.h"
#include "settings_ui/font_search_field.h"
#include "ui_kit/chip_strip.h"
#include "ui_kit/role_label.h"
#include "ui_kit/view_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace vantle {
namespace {}  // namespace

FontFamilyPickerView::FontFamilyPickerView(QWidget* parent) : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    m_search = new FontSearchField(this);
    stack->addWidget(m_search);
    connect(m_search, &FontSearchField::textChanged, this, &FontFamilyPickerView::rebuildList);

    m_categories = new ChipStrip(6, this);
    for (UIFontCategory category : allUIFontCategories()) {
        auto* chip = new FontCategoryChip(category, m_categories->widget());
        chip->setSelected(category == m_category);
        // The category is captured by value, because the loop variable is gone by the time a chip
        // is clicked.
        connect(chip, &QAbstractButton::clicked, this, [this, category] { setCategory(category); });
        m_categories->row()->addWidget(chip);
        m_chips.append(chip);
    }
    m_categories->row()->addStretch(1);
    stack->addWidget(m_categories);

    auto* countRow = new QHBoxLayout;
    m_count = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, this);
    m_current = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, this);
    m_current->setElided(true);
    m_current->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    countRow->addWidget(m_count);
    countRow->addStretch(1);
    countRow->addWidget(m_current, 1);
    stack->addLayout(countRow);

    m_listArea = new QScrollArea(this);
    m_listArea->setWidgetResizable(true);
    m_listArea->setMaximumHeight(kListMaximumHeight);
    m_listArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listArea->setFrameShape(QFrame::NoFrame);
    m_listArea->setStyleSheet(
        QStringLiteral("QScrollArea { border: 1px solid rgba(128,128,128,46); border-radius: 10px; }"));
    ViewTheme::useSlimScrollBars(m_listArea);
    m_list = new QWidget(m_listArea);
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(4, 4, 4, 4);
    m_listColumn->setSpacing(2);
    // A resizable scroll area stretches the list to fill the viewport when there are few rows; the
    // top alignment keeps them packed instead of spread over the spare height.
    m_listColumn->setAlignment(Qt::AlignTop);
    m_listArea->setWidget(m_list);
    stack->addWidget(m_listArea);

    m_empty = new RoleLabel(DisplayPreferencesStore::localized("appearance.fontEmpty"), FontRole::caption,
                            QFont::Normal, RoleLabel::Tone::secondary, this);
    stack->addWidget(m_empty);

    auto& store = DisplayPreferencesStore::shared();
    connect(&store, &DisplayPreferencesStore::fontFamilyIDChanged, this, &FontFamilyPickerView::rebuildList);
    connect(&store, &DisplayPreferencesStore::favoriteFontIDsChanged, this, &FontFamilyPickerView::rebuildList);
    // Comes last because it uses the search field, the list layout, both labels and the empty
    // text, which must exist by now.
    rebuildList();
}

QString FontFamilyPickerView::search() const { return m_search->text(); }
void FontFamilyPickerView::setSearch(const QString& text) { m_search->setText(text); }

void FontFamilyPickerView::setCategory(UIFontCategory category) {
    if (category == m_category) return;
    m_category = category;
    for (FontCategoryChip* chip : m_chips) chip->setSelected(chip->category() == category);
    rebuildList();
}

QString FontFamilyPickerView::currentFontText(const QString& fontFamilyID) {
    for (const UIFontCatalog::Choice& choice : UIFontCatalog::allChoices()) {
        if (choice.id == fontFamilyID)
            return DisplayPreferencesStore::localized("appearance.fontCurrent") + QStringLiteral(": ") + choice.label;
    }
    return {};
}

// The focus has to be read before the old rows are hidden, since hiding a focused widget takes the
// focus away from it.
void FontFamilyPickerView::rebuildList() {
    // A choice made from the keyboard keeps the keyboard in the list.
    const bool listHadFocus = m_list->isAncestorOf(QApplication::focusWidget());
    // Later: a row's own press may have asked for this.
    for (FontChoiceRow* row : rows()) {
        // Deletion comes later, so the row must leave the layout now or rows() would go on
        // reporting it, and it must be hidden or it would stay drawn among the new ones. The loop
        // runs over the list rows() returned, so removing layout items does not disturb it.
        m_listColumn->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    auto& store = DisplayPreferencesStore::shared();
    const QList<UIFontCatalog::Choice> filtered = UIFontCatalog::choices(m_search->text(), m_category,
                                                                         store.favoriteFontIDs());
    for (const UIFontCatalog::Choice& choice : filtered) {
        auto* row = new FontChoiceRow(choice, choice.id == store.fontFamilyID(), store.isFavoriteFont(choice.id),
                                      m_list);
        // Both handlers get their own copy of the id, because the filtered list ends with this
        // call.
        const QString id = choice.id;
        connect(row, &QAbstractButton::clicked, this, [id] { DisplayPreferencesStore::shared().setFontFamily(id); });
        connect(row, &FontChoiceRow::starClicked, this,
                [id] { DisplayPreferencesStore::shared().toggleFavoriteFont(id); });
        m_listColumn->addWidget(row);
        row->installEventFilter(this);
    }
    const QList<FontChoiceRow*> shown = rows();
    const auto current = std::find_if(shown.begin(), shown.end(), [](FontChoiceRow* row) { return row->isCurrent(); });
    // With rows A, B and C and B current, the stop is B; if the filter drops B it is A, so Tab can
    // still enter the list. For an empty list value(0) gives null.
    FontChoiceRow* stop = current != shown.end() ? *current : shown.value(0);
    makeTabStop(stop);
    if (listHadFocus && stop) stop->setFocus(Qt::OtherFocusReason);
    m_count->setText(DisplayPreferencesStore::localizedCount("appearance.fontCount", filtered.size()));
    m_current->setText(currentFontText(store.fontFamilyID()));
    m_empty->setVisible(filtered.isEmpty());
}

// StrongFocus accepts Tab and click, ClickFocus the click alone, so the other rows can still be
// focused with the mouse.
void FontFamilyPickerView::makeTabStop(FontChoiceRow* stop) {
    for (FontChoiceRow* row : rows()) row->setFocusPolicy(row == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool FontFamilyPickerView::eventFilter(QObject* watched, QEvent* event) {
    auto* row = qobject_cast<FontChoiceRow*>(watched);
    if (!row) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // Runs for a click and for the setFocus calls in this class alike, so the Tab stop follows
        // the focus however it arrived.
        makeTabStop(row);
        m_listArea->ensureWidgetVisible(row, 0, 4);
    } else if (event->type() == QEvent::KeyPress) {
        const QList<FontChoiceRow*> shown = rows();
        const qsizetype at = shown.indexOf(row);
        qsizetype to = at;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up: to = at - 1; break;
        case Qt::Key_Down: to = at + 1; break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = shown.size() - 1; break;
        default: return false;
        }
        // Targets out of range are dropped, not wrapped: with three rows, Up on row 0 gives -1 and
        // Down on row 2 gives 3, and the focus stays. The key is consumed even then, so the
        // button's own arrow handling does not act on it.
        if (to >= 0 && to < shown.size() && to != at) shown[to]->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

QList<FontChoiceRow*> FontFamilyPickerView::rows() const {
    QList<FontChoiceRow*> shown;
    for (int index = 0; index < m_listColumn->count(); ++index) {
        if (auto* row = qobject_cast<FontChoiceRow*>(m_listColumn->itemAt(index)->widget())) shown.append(row);
    }
    return shown;
}

QString FontFamilyPickerView::countText() const { return m_count->text(); }
QString FontFamilyPickerView::currentText() const { return m_current->text(); }
// Asks isHidden because isVisible would also be false while the picker itself is not on screen.
bool FontFamilyPickerView::showsEmptyText() const { return !m_empty->isHidden(); }
bool FontFamilyPickerView::showsClearButton() const { return m_search->showsClearButton(); }

}  // namespace vantle
