#include "platform/status_notifier_host_watch.h"

#include "platform/bus_probe.h"
#include "platform/service_call.h"
#include "platform/service_signal_gate.h"
#include "platform/status_notifier_item.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace vantle::platform {

namespace {
const char* const kHostSignals[] = {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"};
}  // namespace

StatusNotifierHostWatch::StatusNotifierHostWatch(QObject* parent)
    : QObject(parent), m_gate(new ServiceSignalGate([this](bool on) { listen(on); }, [this] { ask(); }, this)) {
    // Run in this order: it listens before the first question goes out.
    ServiceCall::whenConnected(ServiceBus::session, this, [this](QDBusConnection bus) { onConnected(bus); });
    ask();
}

void StatusNotifierHostWatch::onConnected(QDBusConnection bus) {
    m_bus = bus;
    m_ownerWatch = new QDBusServiceWatcher(this);
    m_ownerWatch->setConnection(bus);
    m_ownerWatch->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    connect(m_ownerWatch, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierHostWatch::onChange);
    listen(true);
}

// Off, the bus routes none of the watcher's news here: a flood costs nothing while paused.
void StatusNotifierHostWatch::listen(bool on) {
    if (!m_bus || on == m_listening) return;
    m_listening = on;
    m_ownerWatch->setWatchedServices(on ? QStringList{StatusNotifierItem::kWatcherService} : QStringList{});
    // From any sender: naming the watcher would have Qt look up its owner on every change.
    for (const char* name : kHostSignals) {
        if (on) {
            m_bus->connect(QString(), StatusNotifierItem::kWatcherPath, StatusNotifierItem::kWatcherInterface,
                           QString::fromLatin1(name), this, SLOT(onChange()));
        } else {
            m_bus->disconnect(QString(), StatusNotifierItem::kWatcherPath, StatusNotifierItem::kWatcherInterface,
                              QString::fromLatin1(name), this, SLOT(onChange()));
        }
    }
}

int StatusNotifierHostWatch::pauseMs() const { return m_gate->pauseMs(); }

// News queued before the pause began is part of what the pause catches up on.
void StatusNotifierHostWatch::onChange() { m_gate->admit(); }

void StatusNotifierHostWatch::ask() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        StatusNotifierItem::kWatcherService, StatusNotifierItem::kWatcherPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << StatusNotifierItem::kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    // Asking must not start a watcher the desktop does not run.
    get.setAutoStartService(false);
    const int asked = ++m_asked;
    ServiceCall::send(ServiceBus::session, get, this, [this, asked](const QDBusMessage& reply) {
        if (asked != m_asked) return;
        const Host host = hostIn(reply);
        // A connected bus, so the watcher is slow: a panel that starts under load, say.
        if (host == Host::unknown && m_bus) m_gate->admit();
        Q_EMIT answered(host, host == Host::drawsItems ? reply.service() : QString());
    });
}

StatusNotifierHostWatch::Host StatusNotifierHostWatch::hostIn(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) {
        const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant();
        return value.typeId() != QMetaType::Bool || value.toBool() ? Host::drawsItems : Host::none;
    }
    // Asked not to start one, the bus tells of a missing watcher with the latter.
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) return Host::none;
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown: return Host::none;
    case QDBusError::NoServer:
        // Without an address the bus is not there at all, rather than silent.
        return BusProbe::sessionAddress() ? Host::unknown : Host::none;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::Disconnected: return Host::unknown;
    default:
        // A watcher that answers, just not this question.
        return Host::drawsItems;
    }
}

}  // namespace vantle::platform
