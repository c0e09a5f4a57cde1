/*
 * Serves ActiveProfile through the standard Properties calls, under one of two service names. The
 * object lives on m_thread, where registration, setActiveProfile() and the clean-up also run while
 * their caller waits, so the profile needs no lock and a test may block on a call to it.
 * flapName() only queues its work and returns; m_flapping is cleared when the last step is done.
 */
#include "support/fake_power_profiles.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace vantle::test {

namespace {
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
}

class PowerProfilesObject : public QDBusVirtualObject {
public:
    QString service;
    QString path;
    QString profile;
    std::atomic<int> profileRequests{0};

    QString introspect(const QString&) const override {
        return "<interface name=\"" + service +
               "\"><property name=\"ActiveProfile\" type=\"s\" access=\"readwrite\"/></interface>";
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // value(0) copes with a call that has no arguments; false leaves the error reply to Qt.
        if (message.interface() != kProperties || message.arguments().value(0).toString() != service) return false;
        if (message.member() == QLatin1String("Get") && message.arguments().value(1).toString() == "ActiveProfile") {
            // Get's reply type is a variant, hence the wrapping below; GetAll's map makes its
            // values variants by itself, and is not counted.
            ++profileRequests;
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(profile))));
        }
        if (message.member() == QLatin1String("GetAll")) {
            return connection.send(message.createReply(QVariantMap{{"ActiveProfile", profile}}));
        }
        return false;
    }
};

FakePowerProfiles::FakePowerProfiles(const QString& busAddress, Name name, const QString& activeProfile) {
    m_thread.setObjectName("fake-power-profiles");
    m_thread.start();
    m_object = new PowerProfilesObject;
    const bool upower = name == Name::upower;
    m_object->service = upower ? "org.freedesktop.UPower.PowerProfiles" : "net.hadess.PowerProfiles";
    m_object->path = upower ? "/org/freedesktop/UPower/PowerProfiles" : "/net/hadess/PowerProfiles";
    m_object->profile = activeProfile;
    m_object->moveToThread(&m_thread);
    // Built from the service name, so a fake of each name can live side by side.
    m_connectionName = "fake-power-profiles-" + m_object->service;
    QMetaObject::invokeMethod(
        m_object,
        [this, busAddress] {
            QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
            // Object before name, so a client that sees the name appear finds the property served.
            m_registered = bus.registerVirtualObject(m_object->path, m_object) &&
                           bus.registerService(m_object->service);
        },
        Qt::BlockingQueuedConnection);
}

FakePowerProfiles::~FakePowerProfiles() {
    QMetaObject::invokeMethod(
        m_object,
        [this] {
            // Calls still queued for the object go with it while their connection lives.
            QDBusConnection(m_connectionName).unregisterObject(m_object->path);
            // Takes the timer of a flapName() still running with it.
            delete m_object;
            QDBusConnection::disconnectFromBus(m_connectionName);
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void FakePowerProfiles::setActiveProfile(const QString& profile) {
    QMetaObject::invokeMethod(
        m_object,
        [this, profile] {
            // Stored first, so a Get prompted by the signal reads the new profile.
            m_object->profile = profile;
            QDBusMessage changed = QDBusMessage::createSignal(m_object->path, kProperties, "PropertiesChanged");
            changed << m_object->service << QVariantMap{{"ActiveProfile", profile}} << QStringList();
            QDBusConnection(m_connectionName).send(changed);
        },
        Qt::BlockingQueuedConnection);
}

void FakePowerProfiles::flapName(int times, int perSecond) {
    m_flapping = true;
    QMetaObject::invokeMethod(m_object, [this, times, perSecond] {
        auto* tick = new QTimer(m_object);
        auto done = std::make_shared<int>(0);
        QObject::connect(tick, &QTimer::timeout, m_object, [this, tick, done, times, perSecond] {
            QDBusConnection bus(m_connectionName);
            // A flap is two steps, a drop and a claim, and there are 100 ticks a second: 200 flaps
            // a second need 400 steps, so 200 / 50 = 4 a tick. Below 100 it is one step a tick,
            // which keeps the name away for about 10 ms.
            for (int i = 0; i < std::max(1, perSecond / 50) && *done < 2 * times; ++i, ++*done) {
                // Even steps drop the name and odd ones claim it, so the 2 * times steps end on a
                // claim. The object itself stays registered throughout.
                if (*done % 2 == 0) {
                    bus.unregisterService(m_object->service);
                } else {
                    bus.registerService(m_object->service);
                }
            }
            if (*done < 2 * times) return;
            tick->deleteLater();
            m_flapping = false;
        });
        tick->start(10);
    });
}

int FakePowerProfiles::profileRequests() const { return m_object->profileRequests.load(); }

}  // namespace vantle::test
