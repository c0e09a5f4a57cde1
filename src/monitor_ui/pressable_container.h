#pragma once

#include "ui_kit/pressable_view.h"

namespace vantle {

// A plain-style button made of the widgets laid out in it (a section's
// header, a row): its whole rectangle takes the press, it draws nothing itself.
class PressableContainer : public PressableView {
    Q_OBJECT
public:
    explicit PressableContainer(std::function<void()> action = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantle
