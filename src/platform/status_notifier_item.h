#pragma once

#include "platform/status_notifier_item_adaptor.h"

#include <QDBusConnection>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QVariantList>

namespace vantle::platform {

// The status item as a StatusNotifierItem on the session bus: it exports its
// face at /StatusNotifierItem, takes a name of its own and then registers with
// the desktop's StatusNotifierWatcher; whoever follows the watcher registers it
// again with a new one. Every call goes through ServiceCall, so none waits.
// Every change of its face is announced to the host with the interface's
// signals; an unchanged face sends nothing. Gone, it gives its name back.
class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    static const QString kWatcherService;
    static const QString kWatcherPath;
    static const QString kWatcherInterface;
    static const QString kObjectPath;

    // `bus`: the connection ServiceCall made.
    explicit StatusNotifierItem(const QDBusConnection& bus, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Whether the object and the name are on the bus.
    bool isExported() const { return m_exported; }
    const QString& serviceName() const { return m_serviceName; }

    // Asks the watcher of the moment to show the item, once the name is ours.
    void registerWithWatcher();

    void setIcon(const QIcon& icon);
    void setLabel(const QString& label);
    void setToolTip(const QString& toolTip);

    const StatusNotifierPixmaps& iconPixmaps() const { return m_face.iconPixmaps; }
    const QString& label() const { return m_face.label; }
    const QString& toolTip() const { return m_face.toolTip; }

Q_SIGNALS:
    // The host's Activate and its ContextMenu or SecondaryActivate, at the
    // screen point it gave (the pointer when it gave none).
    void activated(QPoint globalPos);
    void contextMenuRequested(QPoint globalPos);
    // The watcher refused the item or was gone when it was asked to take it.
    void notTaken();

private:
    void takeName();
    // Sends one of the interface's signals (those the adaptor declares) to the host.
    void announce(const QString& signal, const QVariantList& arguments = {});

    QDBusConnection m_bus;
    QString m_serviceName;
    StatusNotifierItemAdaptor* m_adaptor;
    bool m_objectRegistered = false;
    bool m_exported = false;
    qint64 m_iconKey = 0;
    StatusNotifierFace m_face;
};

}  // namespace vantle::platform
