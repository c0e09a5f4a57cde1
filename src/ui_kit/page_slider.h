#pragma once

#include <QSlider>

namespace vantle {

// A slider on a page that scrolls: the wheel scrolls the page unless the
// slider has the keyboard focus, so a page scrolled past a slider never
// changes its setting.
class PageSlider : public QSlider {
    Q_OBJECT
public:
    explicit PageSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace vantle
