#include "platform/status_notifier_item.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>

#include <atomic>

namespace vantle::platform {

namespace {
Q_LOGGING_CATEGORY(lcStatusItem, "vantle.statusitem")

const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
constexpr int kHostQueryTimeoutMs = 1000;

QString newServiceName() {
    static std::atomic<int> instances{0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++instances);
}
}  // namespace

const QString StatusNotifierItem::kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString StatusNotifierItem::kObjectPath = QStringLiteral("/StatusNotifierItem");

bool StatusNotifierItem::isHostAvailable(const QDBusConnection& bus) {
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    if (!bus.interface()->isServiceRegistered(kWatcherService).value()) return false;
    QDBusMessage query = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    query << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(query, QDBus::Block, kHostQueryTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return true;
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    return value.typeId() != QMetaType::Bool || value.toBool();
}

StatusNotifierItem::StatusNotifierItem(const QDBusConnection& bus, QObject* parent)
    : QObject(parent),
      m_bus(bus),
      m_serviceName(newServiceName()),
      m_adaptor(nullptr),
      m_watcherWatch(kWatcherService, bus, QDBusServiceWatcher::WatchForRegistration) {
    registerStatusNotifierTypes();
    m_adaptor = new StatusNotifierItemAdaptor(this);
    m_exported = m_bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors) &&
                 m_bus.registerService(m_serviceName);
    if (!m_exported) {
        qCWarning(lcStatusItem) << "cannot export the status item on the session bus:" << m_bus.lastError().message();
        return;
    }
    // A watcher that restarts has forgotten every item.
    connect(&m_watcherWatch, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierItem::registerWithWatcher);
    registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem() {
    if (!m_exported) return;
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(kObjectPath);
}

void StatusNotifierItem::registerWithWatcher() {
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherInterface,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* reply) {
        if (reply->isError()) {
            qCWarning(lcStatusItem) << "the StatusNotifierWatcher did not take the item:" << reply->error().message();
        }
        reply->deleteLater();
    });
}

void StatusNotifierItem::setIcon(const QIcon& icon) {
    // The same icon is handed in on every render; convert it only when it is another one.
    if (icon.cacheKey() == m_iconKey) return;
    m_iconKey = icon.cacheKey();
    StatusNotifierPixmaps pixmaps = toStatusNotifierPixmaps(icon);
    if (pixmaps == m_pixmaps) return;
    m_pixmaps = std::move(pixmaps);
    announce(QStringLiteral("NewIcon"));
}

void StatusNotifierItem::setLabel(const QString& label) {
    if (label == m_label) return;
    m_label = label;
    announce(QStringLiteral("XAyatanaNewLabel"), {m_label, m_adaptor->xAyatanaLabelGuide()});
}

void StatusNotifierItem::setToolTip(const QString& toolTip) {
    if (toolTip == m_toolTip) return;
    m_toolTip = toolTip;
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

QPoint StatusNotifierItem::pointOrCursor(int x, int y) { return x == 0 && y == 0 ? QCursor::pos() : QPoint(x, y); }

}  // namespace vantle::platform
