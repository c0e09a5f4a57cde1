/*
 * Claims the file manager's name on its own bus connection and adds up the URIs of each call in
 * public lists, while startupId keeps just the latest call's value.
 */
#include "support/fake_file_manager.h"

#include <QDBusConnection>

namespace vantle::test {

namespace {
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
}

// The connection name holds the object's address, so two instances alive at once don't share a
// connection.
FakeFileManager::FakeFileManager(const QString& busAddress)
    : m_connectionName(QStringLiteral("fake-file-manager-%1").arg(reinterpret_cast<quintptr>(this))) {
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    // The object goes first, so it is there once the name can be called.
    m_registered = bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                      QDBusConnection::ExportAllSlots) &&
                   bus.registerService(kService);
}

FakeFileManager::~FakeFileManager() {
    QDBusConnection bus(m_connectionName);
    bus.unregisterService(kService);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void FakeFileManager::ShowFolders(const QStringList& uris, const QString& startup) {
    shownFolders += uris;
    startupId = startup;
}

void FakeFileManager::ShowItems(const QStringList& uris, const QString& startup) {
    shownItems += uris;
    startupId = startup;
}

}  // namespace vantle::test
