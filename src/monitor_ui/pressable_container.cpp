/*
 * Takes its size hints from the layout set on it, empty when there is none, and leaves painting to
 * the child widgets in that layout.
 */
#include "monitor_ui/pressable_container.h"

#include <QLayout>

namespace vantle {

PressableContainer::PressableContainer(std::function<void()> action, QWidget* parent) : PressableView(parent) {
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize PressableContainer::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }

QSize PressableContainer::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }

void PressableContainer::paintEvent(QPaintEvent*) {}

}  // namespace vantle
