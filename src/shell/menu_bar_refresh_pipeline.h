#pragma once

#include "settings/menu_bar_slot.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace vantle {

namespace platform {
class StatusItem;
}

// Keeps the status item's face current: every published value an enabled
// slot shows (and always the CPU load and the low-power flag) feeds one
// trigger, and 220 ms after the last trigger of a burst the item is
// re-rendered: icon, then the formatter's title. Values no enabled slot shows
// are not watched. Main thread only.
class MenuBarRefreshPipeline : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 220;

    explicit MenuBarRefreshPipeline(platform::StatusItem* item, QObject* parent = nullptr);

    // Ends every subscription and subscribes anew to what the current slot
    // list (and the whisper setting) shows; one re-render follows 220 ms later.
    void rebuildRefreshPipeline();
    // Re-renders the item now.
    void refreshStatusItem();
    // Ends every subscription and drops a pending re-render (at quit).
    void cancelSubscriptions();

    // How many published values are watched (a value watched twice counts twice).
    int watchedValueCount() const { return static_cast<int>(m_subscriptions.size()); }

Q_SIGNALS:
    // After each re-render of the item.
    void statusItemRefreshed();

private:
    void trigger();
    template <typename Object, typename Signal>
    void watch(Object& object, Signal changed);

    QPointer<platform::StatusItem> m_statusItem;
    QList<QMetaObject::Connection> m_subscriptions;
    QTimer m_debounce;
};

}  // namespace vantle
