#pragma once

#include <QSize>
#include <QWidget>

namespace vantle {

// Around a change of a widget's content: asks its layout again only if the
// sizes it wants changed. A new reading rarely changes them, and a layout pass
// over the whole panel for every reading costs more than drawing it.
class GeometryChange {
public:
    explicit GeometryChange(QWidget* widget)
        : m_widget(widget), m_hint(widget->sizeHint()), m_minimum(widget->minimumSizeHint()) {}
    ~GeometryChange() {
        if (m_widget->sizeHint() != m_hint || m_widget->minimumSizeHint() != m_minimum) m_widget->updateGeometry();
    }
    GeometryChange(const GeometryChange&) = delete;
    GeometryChange& operator=(const GeometryChange&) = delete;

private:
    QWidget* m_widget;
    QSize m_hint;
    QSize m_minimum;
};

}  // namespace vantle
