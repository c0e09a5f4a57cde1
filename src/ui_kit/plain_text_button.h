#pragma once

#include "ui_kit/font_role.h"
#include "ui_kit/pressable_view.h"

#include <QColor>
#include <QFont>

#include <functional>

namespace vantle {

// A button that is only its title, in the secondary text colour unless given
// a tint: the plain style, without bezel, outline or press effect.
class PlainTextButton : public PressableView {
    Q_OBJECT
public:
    PlainTextButton(const QString& title, FontRole role, std::function<void()> action, QWidget* parent = nullptr);

    // The title's colour, read at every paint (so it can follow the accent);
    // none is the secondary text colour.
    void setTint(std::function<QColor()> tint);
    void setWeight(QFont::Weight weight);
    QColor titleColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    FontRole m_role;
    std::function<QColor()> m_tint;
    QFont::Weight m_weight = QFont::Normal;
};

}  // namespace vantle
