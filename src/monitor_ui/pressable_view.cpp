/*
 * Runs the stored action on each click, and works out the enabled state again whenever the action
 * or the disabled flag changes, so neither setter can undo the other's say.
 */
#include "monitor_ui/pressable_view.h"

#include "monitor_ui/view_theme.h"

namespace vantle {

PressableView::PressableView(QWidget* parent) : QAbstractButton(parent) {
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action) m_action();
    });
    ViewTheme::follow(this);
    updateEnabled();
}

void PressableView::setAction(std::function<void()> action) {
    m_action = std::move(action);
    updateEnabled();
}

void PressableView::setDisabled(bool disabled) {
    m_disabled = disabled;
    updateEnabled();
}

void PressableView::updateEnabled() { setEnabled(m_action && !m_disabled); }

}  // namespace vantle
