#include "shell/menu_bar_icon_manager.h"

#include "platform/appearance.h"
#include "platform/status_icon.h"

namespace vantle {

using platform::Appearance;

MenuBarIconManager& MenuBarIconManager::shared() {
    static auto* instance = new MenuBarIconManager;
    return *instance;
}

MenuBarIconManager::MenuBarIconManager()
    : m_lightImage(platform::statusIcon(Appearance::Name::darkAqua)),
      m_darkImage(platform::statusIcon(Appearance::Name::aqua)) {}

void MenuBarIconManager::attach(platform::StatusItem* item) {
    m_button = item;
    applyIcon(item);
    disconnect(m_themeObserver);
    disconnect(m_schemeObserver);
    disconnect(m_backendObserver);
    // Queued: the strip's palette follows the appearance in a direct slot of
    // the same signal, and its icon is chosen by that palette.
    const auto reapply = [this] {
        if (m_button) applyIcon(m_button);
    };
    m_themeObserver = connect(&Appearance::shared(), &Appearance::effectiveAppearanceChanged, this, reapply,
                              Qt::QueuedConnection);
    m_schemeObserver = connect(&Appearance::shared(), &Appearance::systemAppearanceChanged, this, reapply,
                               Qt::QueuedConnection);
    // The strip is drawn in the program's palette, a host's panel or a tray in the desktop's.
    m_backendObserver = connect(item, &platform::StatusItem::backendChanged, this, reapply);
}

void MenuBarIconManager::applyIcon(platform::StatusItem* item) const {
    if (item != nullptr) item->setIcon(currentIcon(*item));
}

const QIcon& MenuBarIconManager::currentIcon(const platform::StatusItem& item) const {
    return item.panelAppearance() == Appearance::Name::darkAqua ? m_lightImage : m_darkImage;
}

}  // namespace vantle
