#pragma once

#include "settings/ui_font_category.h"

#include <QAbstractButton>

namespace vantle {

// A category's chip above the font list: its title on a small rounded
// rectangle, tinted with the system accent while it is the selected one.
class FontCategoryChip : public QAbstractButton {
    Q_OBJECT
public:
    FontCategoryChip(UIFontCategory category, QWidget* parent = nullptr);

    UIFontCategory category() const { return m_category; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QFont titleFont() const;

    UIFontCategory m_category;
    bool m_selected = false;
};

}  // namespace vantle
