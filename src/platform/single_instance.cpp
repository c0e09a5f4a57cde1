#include "platform/single_instance.h"

#include "platform/paths.h"

#include <QLocalSocket>

namespace vantle::platform {

namespace {
constexpr char kActivate[] = "activate\n";
}

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent) {
    const QString folder = Paths::privateTempDir();
    m_socketPath = folder + "/" + name + ".socket";
    m_lock = std::make_unique<QLockFile>(folder + "/" + name + ".lock");
    // A lock left by a program that died is taken over (QLockFile checks its pid).
    if (!m_lock->tryLock(0)) return;
    QLocalServer::removeServer(m_socketPath);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        delete server;
        return;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // Only the one request we know; anything else is ignored.
                if (peer->canReadLine() && peer->readLine() == kActivate) Q_EMIT activationRequested();
            });
        }
    });
}

SingleInstance::~SingleInstance() {
    if (m_server) m_server->close();
}

bool SingleInstance::notifyPrimary(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

}  // namespace vantle::platform
