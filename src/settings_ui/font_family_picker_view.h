#pragma once

#include "settings/ui_font_catalog.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;
class QScrollArea;

namespace vantle {

class ChipStrip;
class FontCategoryChip;
class FontChoiceRow;
class FontSearchField;
class RoleLabel;

// The interface font chosen from the catalogue: a search field, the category
// chips, the count with the current font, and the list with its stars. The
// search and the category live only as long as the picker. The list is one
// stop of the Tab key (the current font's row, or the row last focused); the
// arrows, Home and End move among its rows.
class FontFamilyPickerView : public QWidget {
    Q_OBJECT
public:
    explicit FontFamilyPickerView(QWidget* parent = nullptr);

    static constexpr int kListMaximumHeight = 200;

    QString search() const;
    void setSearch(const QString& text);
    UIFontCategory category() const { return m_category; }
    void setCategory(UIFontCategory category);

    // The rows shown, in list order.
    QList<FontChoiceRow*> rows() const;
    QString countText() const;
    QString currentText() const;
    bool showsEmptyText() const;
    bool showsClearButton() const;

    // "Current: " and the label of the stored font; empty when it is no catalog font.
    static QString currentFontText(const QString& fontFamilyID);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildList();
    // The row Tab stops at: the only one that takes the focus from Tab.
    void makeTabStop(FontChoiceRow* row);

    UIFontCategory m_category = UIFontCategory::all;
    FontSearchField* m_search;
    ChipStrip* m_categories;
    QList<FontCategoryChip*> m_chips;
    RoleLabel* m_count;
    RoleLabel* m_current;
    QScrollArea* m_listArea;
    QWidget* m_list;
    QVBoxLayout* m_listColumn;
    RoleLabel* m_empty;
};

}  // namespace vantle
