#pragma once

#include "ui_kit/pressable_view.h"

#include <QString>

namespace vantle {

// The duel card's title row and its fold switch: the title on the leading
// side, a chevron on the trailing one that points up while the card is open.
class LabDuelHeader : public PressableView {
    Q_OBJECT
public:
    static constexpr double kChevronSize = 12;

    LabDuelHeader(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    // "chevron.up" while open, "chevron.down" while folded.
    QString symbolName() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    bool m_expanded = false;
};

}  // namespace vantle
