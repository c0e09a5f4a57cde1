/*
 * Keeps the setting in an object that lives on m_thread, so reads, changes and signals run there
 * and colorScheme needs no lock. The methods that change or signal something hand their work to
 * that thread and, except for flood(), wait for it; called from m_thread itself, such a wait would
 * never end. The destructor closes the connection and deletes the object there before it stops the
 * thread.
 */
#include "support/fake_portal.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusVariant>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace vantle::test {

class PortalSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QVariant colorScheme;
    bool wrapTwice = true;
    std::atomic<int> reads{0};

    void changeColorScheme(uint value) {
        // Stored before the signal, so a Read prompted by it gets the new value.
        colorScheme = value;
        Q_EMIT SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(value));
    }

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key) {
        ++reads;
        if (group != "org.freedesktop.appearance" || key != "color-scheme" || !colorScheme.isValid()) {
            // This has already answered the call; Qt ignores the value returned after it.
            sendErrorReply("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
            return {};
        }
        if (!wrapTwice) return QDBusVariant(colorScheme);
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

FakePortal::FakePortal(const QString& busAddress, const QVariant& colorScheme, bool wrapTwice) {
    m_thread.setObjectName("fake-portal");
    m_thread.start();
    m_settings = new PortalSettings;
    m_settings->colorScheme = colorScheme;
    m_settings->wrapTwice = wrapTwice;
    m_settings->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_settings,
        [this, busAddress] {
            QDBusConnection bus = QDBusConnection::connectToBus(busAddress, "fake-portal");
            m_registered = bus.registerObject("/org/freedesktop/portal/desktop", m_settings,
                                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                           bus.registerService("org.freedesktop.portal.Desktop");
        },
        Qt::BlockingQueuedConnection);
}

FakePortal::~FakePortal() {
    QMetaObject::invokeMethod(
        m_settings,
        [this] {
            QDBusConnection::disconnectFromBus("fake-portal");
            // A flood's timer is a child of the settings object, so it is deleted here too, on the
            // thread it runs on.
            delete m_settings;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void FakePortal::changeColorScheme(uint value) {
    QMetaObject::invokeMethod(
        m_settings,
        [this, value] { m_settings->changeColorScheme(value); }, Qt::BlockingQueuedConnection);
}

void FakePortal::flood(int changes, int perSecond) {
    // Set before the work is queued, so a flood that is still waiting to start counts as running.
    m_flooding = true;
    QMetaObject::invokeMethod(m_settings, [this, changes, perSecond] {
        // A batch every 10 ms keeps the rate without a timer per change.
        auto* tick = new QTimer(m_settings);
        auto sent = std::make_shared<int>(0);
        QObject::connect(tick, &QTimer::timeout, m_settings, [this, tick, sent, changes, perSecond] {
            // A tick each 10 ms makes 100 a second: for 500 changes a second each tick sends 5,
            // and below 200 it sends one.
            for (int i = 0; i < std::max(1, perSecond / 100) && *sent < changes; ++i, ++*sent) {
                m_settings->changeColorScheme(*sent % 2 == 0 ? 1 : 2);
            }
            if (*sent < changes) return;
            // Not deleted at once, as this runs inside the timer's own signal.
            tick->deleteLater();
            m_flooding = false;
        });
        tick->start(10);
    });
}

int FakePortal::reads() const { return m_settings->reads.load(); }

void FakePortal::changeOtherSetting(const QString& group, const QString& key, const QVariant& value) {
    // Just the signal goes out; colorScheme is untouched.
    QMetaObject::invokeMethod(
        m_settings, [this, group, key, value] { Q_EMIT m_settings->SettingChanged(group, key, QDBusVariant(value)); },
        Qt::BlockingQueuedConnection);
}

}  // namespace vantle::test

#include "fake_portal.moc"
