/*
 * Imitates the UPower daemon with one virtual object that answers for the root path and every
 * device path below it. The test changes the state through setters on its own thread, and
 * handleMessage reads it on the host's thread, with one mutex guarding both. Failure comes first,
 * then the method is matched; a device's GetAll may be answered at once, held back or left without
 * a reply, depending on the mode set.
 */
#include "support/fake_upower.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutexLocker>

namespace vantle::test {

namespace {
const QString kUPowerRoot = QStringLiteral("/org/freedesktop/UPower");
const QString kUPowerDevices = kUPowerRoot + "/devices/device_";
}  // namespace

class FakeUPower::Service : public QDBusVirtualObject {
public:
    explicit Service(FakeUPower& owner) : m_owner(owner) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const auto answer = [&](const QDBusMessage& reply) { return FakeServiceHost::reply(connection, reply); };
        // Held for the whole call, so a setter takes effect between two calls and never halfway
        // through one.
        QMutexLocker lock(&m_owner.m_mutex);
        // Checked before anything else, so device requests that fail this way are not counted.
        if (m_owner.m_failing) return answer(message.createErrorReply(QDBusError::Failed, "Broken on purpose"));
        const QString path = message.path();
        const QVariantList args = message.arguments();
        if (path == kUPowerRoot && message.member() == QLatin1String("EnumerateDevices")) {
            QList<QDBusObjectPath> paths;
            // A device's path ends in its position in the list: the second one is device_1.
            for (qsizetype i = 0; i < m_owner.m_devices.size(); ++i)
                paths.append(QDBusObjectPath(kUPowerDevices + QString::number(i)));
            return answer(message.createReply(QVariant::fromValue(paths)));
        }
        // With m_onBattery empty this does not match, and the call falls through to the
        // unknown-method error, like a daemon without the property.
        if (path == kUPowerRoot && message.member() == QLatin1String("Get") && args.size() == 2 &&
            args[1].toString() == QLatin1String("OnBattery") && m_owner.m_onBattery) {
            return answer(message.createReply(QVariant::fromValue(QDBusVariant(*m_owner.m_onBattery))));
        }
        if (path.startsWith(kUPowerDevices) && message.member() == QLatin1String("GetAll")) {
            ++m_owner.m_deviceRequests;
            // True claims the message although no reply is sent, so the caller waits until its own
            // timeout.
            if (m_owner.m_silentDevices) return true;
            if (m_owner.m_answerTogether > 0) {
                // With a count of 3, the first two calls are stored with their connections and the
                // third releases all of them. A reader that waits for each answer before asking
                // again never gets past the first.
                m_held.append({message, connection});
                if (m_held.size() < m_owner.m_answerTogether) return true;
                for (const auto& [held, heldOn] : std::as_const(m_held))
                    FakeServiceHost::reply(heldOn, deviceReply(held));
                m_held.clear();
                return true;
            }
            return answer(deviceReply(message));
        }
        return answer(message.createErrorReply(QDBusError::UnknownMethod, "Unknown method"));
    }

private:
    // Called with the owner's mutex held.
    QDBusMessage deviceReply(const QDBusMessage& message) const {
        // The index is the text after the prefix: device_1 gives 1. Text that is not a number, or
        // an index outside the current list, gets the no-such-device error.
        bool ok = false;
        const int index = message.path().mid(kUPowerDevices.size()).toInt(&ok);
        if (ok && index >= 0 && index < m_owner.m_devices.size())
            return message.createReply(QVariant::fromValue(m_owner.m_devices[index]));
        return message.createErrorReply(QDBusError::UnknownObject, "No such device");
    }

    FakeUPower& m_owner;
    // Calls waiting for a joint answer; touched only in handleMessage, under the owner's mutex.
    QList<std::pair<QDBusMessage, QDBusConnection>> m_held;
};

FakeUPower::FakeUPower(const QString& busAddress) {
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    // SubPath also routes calls for paths below the root here, which the device paths need. The
    // host owns the new Service.
    m_host = std::make_unique<FakeServiceHost>(busAddress, "org.freedesktop.UPower", kUPowerRoot, new Service(*this),
                                               QDBusConnection::SubPath);
}

// m_host is declared last and so destroyed first: its thread has stopped before the mutex and the
// state that the service uses go away.
FakeUPower::~FakeUPower() = default;

void FakeUPower::setDevices(const QList<QVariantMap>& devices) {
    QMutexLocker lock(&m_mutex);
    m_devices = devices;
}

void FakeUPower::setOnBattery(std::optional<bool> onBattery) {
    QMutexLocker lock(&m_mutex);
    m_onBattery = onBattery;
}

void FakeUPower::setFailing(bool failing) {
    QMutexLocker lock(&m_mutex);
    m_failing = failing;
}

void FakeUPower::setSilentDevices(bool silent) {
    QMutexLocker lock(&m_mutex);
    m_silentDevices = silent;
}

void FakeUPower::answerDevicesTogether(int count) {
    // Calls already held are not released here; they wait for a later GetAll to bring their number
    // up to the count.
    QMutexLocker lock(&m_mutex);
    m_answerTogether = count;
}

int FakeUPower::deviceRequests() {
    QMutexLocker lock(&m_mutex);
    return m_deviceRequests;
}

// Energy follows from the percentage and a fixed full charge of 47.0: 50 percent gives 23.5.
QVariantMap FakeUPower::battery(double percentage, uint state, qint64 timeToEmpty, qint64 timeToFull, double energyRate,
                                double voltage) {
    return {
        {"NativePath", QStringLiteral("BAT0")},
        {"Type", uint(2)},
        {"PowerSupply", true},
        {"IsPresent", true},
        {"Percentage", percentage},
        {"State", state},
        {"TimeToEmpty", timeToEmpty},
        {"TimeToFull", timeToFull},
        {"EnergyRate", energyRate},
        {"Voltage", voltage},
        {"Energy", 47.0 * percentage / 100.0},
        {"EnergyFull", 47.0},
    };
}

}  // namespace vantle::test
