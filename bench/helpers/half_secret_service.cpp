/*
 * Decides for each D-Bus sender whether a call gets a reply or is left hanging. handleMessage
 * first marks senders that behave like the keyring library, then asks answerTo for a reply if the
 * call is about properties or the sender is unmarked. Marks stay in m_library as long as the
 * object lives, so a sender's SearchItems is answered before its first GetAll or OpenSession and
 * ignored afterwards. An invalid message stands for silence throughout.
 */
#include "half_secret_service.h"

#include "support/fake_service_host.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <cstdio>

namespace vantle::bench {

namespace {

const QString kCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Object paths have their own D-Bus type; a plain QStringList would go out as an array of strings.
QVariant paths(const QStringList& list) {
    QList<QDBusObjectPath> objects;
    for (const QString& path : list) objects.append(QDBusObjectPath(path));
    return QVariant::fromValue(objects);
}

// What the service answers to a call; an invalid message: nothing.
QDBusMessage answerTo(const QDBusMessage& message) {
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    const QString member = message.member();
    if (member == QLatin1String("SearchItems")) {
        // The first list holds unlocked items and the second locked ones, so the single item found
        // needs no unlocking.
        return message.createReply({paths({kCollection + QStringLiteral("/1")}), paths({})});
    }
    if (member == QLatin1String("ReadAlias")) {
        return message.createReply(QVariant::fromValue(QDBusObjectPath(kCollection)));
    }
    if (member == QLatin1String("Get") && message.arguments().value(1).toString() == QLatin1String("Locked")) {
        return message.createReply(QVariant::fromValue(QDBusVariant(false)));
    }
    if (member == QLatin1String("GetAll")) {
        // The same map goes out whichever interface the caller names.
        const QVariantMap all{{QStringLiteral("Collections"), paths({kCollection})}, {QStringLiteral("Locked"), false}};
        return message.createReply(QVariant::fromValue(all));
    }
    return {};
}

}  // namespace

bool HalfSecretService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString sender = message.service();
    const QString member = message.member();
    if ((message.interface() == kProperties && member == QLatin1String("GetAll")) ||
        member == QLatin1String("OpenSession")) {
        m_library.insert(sender);
    }
    const bool properties = message.interface() == kProperties;
    const QDBusMessage answer = properties || !m_library.contains(sender) ? answerTo(message) : QDBusMessage();
    const bool answered = answer.type() != QDBusMessage::InvalidMessage;
    std::printf("call %s %s %s\n", qPrintable(sender), qPrintable(member), answered ? "answered" : "silent");
    std::fflush(stdout);
    if (answered) test::FakeServiceHost::reply(connection, answer);
    // True even when silent: on false Qt would send an error reply, and the caller would fail at
    // once instead of waiting.
    return true;
}

}  // namespace vantle::bench
