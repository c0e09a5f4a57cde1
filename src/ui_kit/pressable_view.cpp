#include "ui_kit/pressable_view.h"

#include "ui_kit/accessible_description.h"
#include "ui_kit/view_theme.h"

namespace vantle {

PressableView::PressableView(QWidget* parent) : QAbstractButton(parent) {
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action) m_action();
    });
    ViewTheme::follow(this);
    // Named by the name it is given, its text, else what it shows inside; a
    // view that draws its own texts describes itself again.
    AccessibleDescription::describe(this, AccessibleDescription::Role::button, [this] {
        if (!accessibleName().isEmpty()) return accessibleName();
        return text().isEmpty() ? AccessibleDescription::textsWithin(this) : text();
    });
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
