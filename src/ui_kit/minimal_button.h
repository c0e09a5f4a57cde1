#pragma once

#include "ui_kit/pressable_view.h"

#include <QColor>

#include <functional>

namespace vantle {

// The program's text button: the title in the tint inside a thin capsule
// outline, no bezel, no hover or press effect of its own. Disabled, the
// title turns secondary, the outline takes the appearance's stroke, and
// presses do nothing.
class MinimalButton : public PressableView {
    Q_OBJECT
public:
    struct Padding {
        double horizontal;
        double vertical;
    };
    static Padding paddingFor(bool compact);

    // An invalid tint follows the accent preset.
    MinimalButton(const QString& title, std::function<void()> action, const QColor& tint = QColor(),
                  bool disabled = false, QWidget* parent = nullptr);

    void setTint(const QColor& tint);
    QColor tint() const;
    QColor titleColor() const;
    QColor outlineColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    QColor m_tint;
};

}  // namespace vantle
