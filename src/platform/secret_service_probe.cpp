/*
 * Asks the Secret Service over the session bus how an item stands and folds each outcome into one
 * Verdict. lookUp searches by attributes; when nothing matches, defaultCollection decides whether
 * that empty result can be believed. Both go through ServiceCall::wait, so the calling thread
 * blocks until a reply or a timeout error comes back.
 */
#include "platform/secret_service_probe.h"

#include "platform/service_call.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>

namespace vantle::platform {

namespace {

const QString kServiceName = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");

QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(kServiceName, path, interface, method);
    message.setArguments(arguments);
    return ServiceCall::wait(ServiceBus::session, message);
}

QList<QDBusObjectPath> pathsOf(const QVariant& argument) {
    return qdbus_cast<QList<QDBusObjectPath>>(argument.value<QDBusArgument>());
}

// NoServer is also the error ServiceCall makes up for a bus out of reach, so that case reads as
// NoService. A call that times out carries NoReply and ends as Failed.
bool isServiceGone(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           name == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NoServer");
}

}  // namespace

SecretServiceProbe::Verdict SecretServiceProbe::lookUp(const QString& service, const QString& account) {
    // QtDBus cannot marshal this map type until it is registered; registering it again on later
    // calls changes nothing.
    qDBusRegisterMetaType<QMap<QString, QString>>();

    // QtKeychain's schema: the account is "user", the service "server".
    const QMap<QString, QString> attributes{{QStringLiteral("user"), account}, {QStringLiteral("server"), service}};
    const QDBusMessage found = call(kServicePath, kServiceInterface, QStringLiteral("SearchItems"),
                                    {QVariant::fromValue(attributes)});
    if (found.type() != QDBusMessage::ReplyMessage) return isServiceGone(found) ? Verdict::NoService : Verdict::Failed;
    if (found.arguments().size() != 2) return Verdict::Failed;
    // SearchItems answers with the unlocked matches first and the locked ones second, so an item
    // found in both states counts as Present.
    if (!pathsOf(found.arguments().at(0)).isEmpty()) return Verdict::Present;
    if (!pathsOf(found.arguments().at(1)).isEmpty()) return Verdict::Locked;

    // A locked default collection may hide what it holds.
    const Verdict collection = defaultCollection();
    // Present means an open default collection, which makes the empty search a real Absent.
    // Locked, NoService and Failed pass through unchanged.
    return collection == Verdict::Present ? Verdict::Absent : collection;
}

SecretServiceProbe::Verdict SecretServiceProbe::defaultCollection() {
    const QDBusMessage alias = call(kServicePath, kServiceInterface, QStringLiteral("ReadAlias"),
                                    {QStringLiteral("default")});
    if (alias.type() != QDBusMessage::ReplyMessage) return isServiceGone(alias) ? Verdict::NoService : Verdict::Failed;
    if (alias.arguments().size() != 1) return Verdict::Failed;
    const QString collection = alias.arguments().at(0).value<QDBusObjectPath>().path();
    // The service answers "/" when no collection carries the alias, since an object path cannot be
    // empty on the bus.
    if (collection.isEmpty() || collection == QLatin1String("/")) return Verdict::Absent;
    const QDBusMessage locked = call(collection, QStringLiteral("org.freedesktop.DBus.Properties"),
                                     QStringLiteral("Get"),
                                     {QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")});
    if (locked.type() != QDBusMessage::ReplyMessage || locked.arguments().size() != 1) return Verdict::Failed;
    // Properties.Get wraps its value in a variant, hence the two steps to reach the bool.
    return locked.arguments().at(0).value<QDBusVariant>().variant().toBool() ? Verdict::Locked : Verdict::Present;
}

}  // namespace vantle::platform
