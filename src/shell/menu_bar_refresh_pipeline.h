#pragma once

#include "settings/menu_bar_slot.h"

#include <QIcon>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

namespace vantle {

namespace platform {
class StatusItem;
}

// Keeps the status item's face current: the snapshots of the monitors an
// enabled slot shows (always the CPU's) and the build flag (weather slot or
// whisper mode) feed one trigger; the title's other decorations ride on the
// CPU's changes. At the end of the turn of the event loop that triggered, the
// item is re-rendered (icon, then the formatter's title) when either differs
// from what the item shows: a pass that moved only readings no slot shows
// renders nothing. The monitors' results arrive together, on one clock
// (`HandOver`), so their changes render once, in the wake-up that brought
// them, and no timer of its own wakes the program. Main thread only.
class MenuBarRefreshPipeline : public QObject {
    Q_OBJECT
public:
    explicit MenuBarRefreshPipeline(platform::StatusItem* item, QObject* parent = nullptr);

    // Ends every subscription and subscribes anew to what the current slot
    // list (and the whisper setting) shows; one re-render follows in the
    // next turn of the event loop, whatever the item shows.
    void rebuildRefreshPipeline();
    // Re-renders the item now.
    void refreshStatusItem();
    // Ends every subscription and drops a pending re-render (at quit).
    void cancelSubscriptions();

    // How many change signals are watched.
    int watchedSignalCount() const { return static_cast<int>(m_subscriptions.size()); }

Q_SIGNALS:
    // After each re-render of the item.
    void statusItemRefreshed();

private:
    void trigger();
    // At the end of the triggering turn: renders when the icon or the title
    // moved, or a rebuild wants it.
    void refreshIfShownMoved();
    void render(const QIcon& icon, const QString& title);
    template <typename Object, typename Signal>
    void watch(Object& object, Signal changed);

    QPointer<platform::StatusItem> m_statusItem;
    QList<QMetaObject::Connection> m_subscriptions;
    // A render is queued for the end of this turn.
    bool m_renderDue = false;
    // A rebuild's render is due whether or not the face moved.
    bool m_rebuilt = false;
};

}  // namespace vantle
