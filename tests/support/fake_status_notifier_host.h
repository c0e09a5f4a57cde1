#pragma once

#include "platform/status_notifier_item_adaptor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace vantle::test {

// A stand-in for the panel that draws status items: registers with the watcher
// as a host, reads an item's properties, hears its signals and clicks it, over
// a connection of its own to the session bus of the moment. It runs on the
// main thread, so every call waits while the main loop keeps running (the
// item under test answers from that same loop).
class FakeStatusNotifierHost : public QObject {
    Q_OBJECT
public:
    struct ItemSignal {
        QString name;
        QVariantList arguments;
    };

    FakeStatusNotifierHost();
    ~FakeStatusNotifierHost() override;

    // The item's property, read over the bus; nothing on an error.
    std::optional<QVariant> itemProperty(const QString& service, const QString& name);
    std::optional<platform::StatusNotifierPixmaps> iconPixmap(const QString& service);
    std::optional<platform::StatusNotifierToolTip> toolTip(const QString& service);
    // Calls Activate, SecondaryActivate or ContextMenu; true when the item answered.
    bool click(const QString& service, const QString& method, int x, int y);

    // Starts hearing the item's NewIcon, NewToolTip and XAyatanaNewLabel.
    void listenTo(const QString& service);
    const QList<ItemSignal>& heard() const { return m_heard; }
    int heardCount(const QString& name) const;

Q_SIGNALS:
    // After each signal heard, with its name (NewIcon, NewToolTip, XAyatanaNewLabel).
    void itemSignalHeard(const QString& name);

private Q_SLOTS:
    void onItemSignal(const QDBusMessage& message);

private:
    QDBusMessage callAndWait(const QDBusMessage& call);

    QString m_connectionName;
    QDBusConnection m_bus;
    QList<ItemSignal> m_heard;
};

}  // namespace vantle::test
