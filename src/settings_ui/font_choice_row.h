#pragma once

#include "settings/ui_font_catalog.h"

#include <QAbstractButton>

namespace vantle {

// One font of the picker's list: its label and category, a check mark when it
// is the current font, and the favourite star at the trailing edge. A press on
// the star sends `starClicked`, one elsewhere `clicked`.
class FontChoiceRow : public QAbstractButton {
    Q_OBJECT
public:
    FontChoiceRow(const UIFontCatalog::Choice& choice, bool isCurrent, bool isFavorite, QWidget* parent = nullptr);

    const UIFontCatalog::Choice& choice() const { return m_choice; }
    bool isCurrent() const { return m_isCurrent; }
    bool isFavorite() const { return m_isFavorite; }
    QRectF starRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void starClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    UIFontCatalog::Choice m_choice;
    bool m_isCurrent;
    bool m_isFavorite;
};

}  // namespace vantle
