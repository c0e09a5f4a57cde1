/*
 * Claims calls made to the Secret Service name on a private session bus, and replies to few or
 * none of them. The constructor needs a running bus before it hosts one virtual object for the
 * root path and everything below it. Calls then arrive in that object's `handleMessage`, which
 * either sends what `answerTo` built or counts the call and leaves it open. The object and the
 * service share the counter, which is how a test reads the number of held calls.
 */
#include "support/stalled_secret_service.h"

#include "platform/keychain.h"
#include "platform/secret_service_probe.h"
#include "support/library_bus_connection.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <optional>

namespace vantle::test {

namespace {

const QString kRoot = QStringLiteral("/org/freedesktop/secrets");
const QString kLogin = QStringLiteral("/org/freedesktop/secrets/collection/login");

}  // namespace

class StalledSecretObject : public QDBusVirtualObject {
public:
    StalledSecretObject(StalledSecretService::Behaviour behaviour, std::shared_ptr<std::atomic<int>> held)
        : m_behaviour(behaviour), m_held(std::move(held)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (m_behaviour == StalledSecretService::Behaviour::halfAnswering) {
            if (const std::optional<QDBusMessage> answer = answerTo(message)) {
                return FakeServiceHost::reply(connection, *answer);
            }
        }
        // Returning true tells Qt the message is dealt with, so it sends no error of its own; with
        // false the caller would fail at once instead of waiting.
        ++*m_held;
        return true;
    }

private:
    static std::optional<QDBusMessage> answerTo(const QDBusMessage& message) {
        const QString member = message.member();
        if (member == QLatin1String("SearchItems")) {
            // The reply lists unlocked items first and locked ones second; the empty second list
            // leaves the client nothing to unlock.
            const QList<QDBusObjectPath> unlocked{QDBusObjectPath(kLogin + "/1")};
            return message.createReply(
                QVariantList{QVariant::fromValue(unlocked), QVariant::fromValue(QList<QDBusObjectPath>())});
        }
        if (member == QLatin1String("ReadAlias"))
            return message.createReply(QVariant::fromValue(QDBusObjectPath(kLogin)));
        // `Get` carries the interface, then the property, hence index 1. A missing argument gives
        // an empty string, which doesn't match, so that call is held like a `Get` for another
        // property.
        if (member == QLatin1String("Get") && message.path() == kLogin &&
            message.arguments().value(1).toString() == QLatin1String("Locked")) {
            return message.createReply(QVariant::fromValue(QDBusVariant(false)));
        }
        return std::nullopt;
    }

    const StalledSecretService::Behaviour m_behaviour;
    std::shared_ptr<std::atomic<int>> m_held;
};

StalledSecretService::StalledSecretService(Behaviour behaviour)
    : m_bus(PrivateBus::Kind::Session, PrivateBus::Activation::None), m_held(std::make_shared<std::atomic<int>>(0)) {
    // Without a bus `m_host` stays null, which `isRunning` reports as false.
    if (!m_bus.isRunning()) return;
    m_host = std::make_unique<FakeServiceHost>(m_bus.address(), QStringLiteral("org.freedesktop.secrets"), kRoot,
                                               new StalledSecretObject(behaviour, m_held), QDBusConnection::SubPath);
}

// This body runs before the members are destroyed, so the process is prepared before `m_bus` goes.
StalledSecretService::~StalledSecretService() { keepProcessWhenSessionBusCloses(); }

bool StalledSecretService::isRunning() const { return m_host && m_host->isRegistered(); }

int StalledSecretService::callLimitMs(Behaviour behaviour) {
    return behaviour == Behaviour::silent ? platform::SecretServiceProbe::kCallTimeoutMs
                                          : platform::Keychain::kTimeLimitMs;
}

const char* nameOf(StalledSecretService::Behaviour behaviour) {
    return behaviour == StalledSecretService::Behaviour::silent ? "Silent" : "HalfAnswering";
}

}  // namespace vantle::test
