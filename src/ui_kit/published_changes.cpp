/*
 * Connects the notify signals of an object's properties to one slot and queues a single callback
 * for however many arrive before it runs.
 */
#include "ui_kit/published_changes.h"

#include <QMetaProperty>

namespace vantle {

PublishedChanges::PublishedChanges(QObject* owner, std::function<void()> onChange)
    : QObject(owner), m_onChange(std::move(onChange)) {}

void PublishedChanges::observe(const QObject* source) {
    const QMetaObject* meta = source->metaObject();
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("changed()"));
    // Starts at propertyOffset(), so only properties declared by the source's own class are
    // followed, not inherited ones such as objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal()) connect(source, property.notifySignal(), this, slot);
    }
}

void PublishedChanges::changed() {
    if (m_pending) return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the callback, so a change made during it queues another run.
            m_pending = false;
            m_onChange();
        },
        Qt::QueuedConnection);
}

}  // namespace vantle
