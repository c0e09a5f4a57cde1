#pragma once

#include "platform/status_item.h"

#include <QIcon>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace vantle {

// Puts the program's icon on the status item and swaps it when the panel the
// item sits in turns light or dark, or the item moves to another panel. One
// shared instance.
class MenuBarIconManager : public QObject {
    Q_OBJECT
public:
    static MenuBarIconManager& shared();

    // Remembers the item (weakly), applies the icon and follows the appearance from now on.
    void attach(platform::StatusItem* item);
    // Shows the icon for the item's panel (nothing new is announced when it is the one shown).
    void applyIcon(platform::StatusItem* item) const;
    // "icon-light" on a dark panel, "icon-dark" on a light one.
    const QIcon& currentIcon(const platform::StatusItem& item) const;

    const QIcon& lightImage() const { return m_lightImage; }
    const QIcon& darkImage() const { return m_darkImage; }

private:
    MenuBarIconManager();

    // Loaded once, so re-applying an icon is the same icon to the item.
    QIcon m_lightImage;
    QIcon m_darkImage;
    QPointer<platform::StatusItem> m_button;
    QMetaObject::Connection m_themeObserver;
    QMetaObject::Connection m_schemeObserver;
    QMetaObject::Connection m_backendObserver;
};

}  // namespace vantle
