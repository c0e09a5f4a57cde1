#pragma once

#include "ui_kit/font_role.h"
#include "ui_kit/pressable_view.h"

#include <QColor>
#include <QFont>

#include <functional>

namespace vantle {

// A button that is only its title, in the secondary text colour or a colour
// of its own: the plain style, without bezel, outline or press effect.
class PlainTextButton : public PressableView {
    Q_OBJECT
public:
    PlainTextButton(const QString& title, FontRole role, std::function<void()> action, QWidget* parent = nullptr);

    // An invalid colour is the secondary text colour.
    void setStyle(QFont::Weight weight, const QColor& color);
    QColor titleColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    FontRole m_role;
    QFont::Weight m_weight = QFont::Normal;
    QColor m_color;
};

}  // namespace vantle
