/*
 * Shows an icon, a label and a tooltip in the desktop's status area over the session bus.
 * Construction exports the object and then requests a bus name; the reply to that request sets
 * m_exported and registers the item with the watcher. The setters write into m_face, which the
 * adaptor reads by reference, and only then announce the change, so a host that reads back on the
 * signal gets the new value. Until the name is granted, changes are stored but not announced.
 */
#include "platform/status_notifier_item.h"

#include "platform/service_call.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QLoggingCategory>

#include <atomic>

namespace vantle::platform {

namespace {
Q_LOGGING_CATEGORY(lcStatusItem, "vantle.statusitem")

const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// The counter keeps several items of one process apart: process 4321 gets names ending in -4321-1,
// then -4321-2.
QString newServiceName() {
    static std::atomic<int> instances{0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++instances);
}

QDBusMessage busDaemonCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}
}  // namespace

const QString StatusNotifierItem::kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString StatusNotifierItem::kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString StatusNotifierItem::kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString StatusNotifierItem::kObjectPath = QStringLiteral("/StatusNotifierItem");

StatusNotifierItem::StatusNotifierItem(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus), m_serviceName(newServiceName()), m_adaptor(nullptr) {
    // The adaptor's properties use these types, so they are registered before the object is
    // exported.
    registerStatusNotifierTypes();
    // Created in the body because it takes a reference to m_face, which is declared after
    // m_adaptor and so not yet constructed when m_adaptor is initialized.
    m_adaptor = new StatusNotifierItemAdaptor(
        this, m_face, [this](QPoint at) { Q_EMIT activated(at); },
        [this](QPoint at) { Q_EMIT contextMenuRequested(at); });
    m_objectRegistered = m_bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors);
    if (!m_objectRegistered) {
        qCWarning(lcStatusItem) << "cannot export the status item on the session bus:" << m_bus.lastError().message();
        // No name is requested after this, so m_exported stays false and registerWithWatcher and
        // announce do nothing.
        return;
    }
    takeName();
}

StatusNotifierItem::~StatusNotifierItem() {
    if (!m_objectRegistered) return;
    // Done first, as the adaptor is a child that the QObject base deletes only after m_face is
    // gone; no host may read through it by then.
    m_bus.unregisterObject(kObjectPath);
    // After the request on the same connection, so the bus handles it after it.
    ServiceCall::send(ServiceBus::session, busDaemonCall(QStringLiteral("ReleaseName")) << m_serviceName,
                      QCoreApplication::instance(), [](const QDBusMessage&) {});
}

void StatusNotifierItem::takeName() {
    // The bus then refuses a name that is already owned instead of queueing the request, so
    // primary ownership is the one answer that counts as success.
    constexpr uint kDoNotQueue = 4;
    constexpr uint kPrimaryOwner = 1;
    ServiceCall::send(
        ServiceBus::session, busDaemonCall(QStringLiteral("RequestName")) << m_serviceName << kDoNotQueue, this,
        [this](const QDBusMessage& reply) {
            // A reply without arguments yields 0 here and is treated as a refusal too.
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().value(0).toUInt() != kPrimaryOwner) {
                qCWarning(lcStatusItem) << "cannot take the status item's name:" << reply.errorMessage();
                return;
            }
            // Set before the call below, which returns early without it.
            m_exported = true;
            registerWithWatcher();
        });
}

void StatusNotifierItem::registerWithWatcher() {
    if (!m_exported) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherInterface,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    ServiceCall::send(ServiceBus::session, call, this, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            qCWarning(lcStatusItem) << "the StatusNotifierWatcher did not take the item:" << reply.errorMessage();
            Q_EMIT notTaken();
        }
    });
}

void StatusNotifierItem::setIcon(const QIcon& icon) {
    // The same icon is handed in on every render; convert it only when it is another one.
    if (icon.cacheKey() == m_iconKey) return;
    // Stored even if the images turn out equal, so an icon with a new key but the same pixels is
    // converted just once.
    m_iconKey = icon.cacheKey();
    StatusNotifierPixmaps pixmaps = toStatusNotifierPixmaps(icon);
    if (pixmaps == m_face.iconPixmaps) return;
    m_face.iconPixmaps = std::move(pixmaps);
    announce(QStringLiteral("NewIcon"));
}

void StatusNotifierItem::setLabel(const QString& label) {
    if (label == m_face.label) return;
    m_face.label = label;
    // This signal carries the new values itself; NewIcon and NewToolTip carry none, and the host
    // reads the property again.
    announce(QStringLiteral("XAyatanaNewLabel"), {m_face.label, m_adaptor->xAyatanaLabelGuide()});
}

void StatusNotifierItem::setToolTip(const QString& toolTip) {
    if (toolTip == m_face.toolTip) return;
    m_face.toolTip = toolTip;
    announce(QStringLiteral("NewToolTip"));
}

void StatusNotifierItem::announce(const QString& signal, const QVariantList& arguments) {
    if (!m_exported) return;
    // A message of our own, made for the item's path: emitting the adaptor's
    // signal would have Qt make it for "/" and then rewrite its path, which
    // costs libdbus more than the rest of the message (the status text changes
    // with every reading).
    QDBusMessage message = QDBusMessage::createSignal(kObjectPath, kItemInterface, signal);
    message.setArguments(arguments);
    m_bus.send(message);
}

}  // namespace vantle::platform
