#include "mute_bus.h"

#include <QLocalSocket>

namespace vantle::bench {

MuteBus::MuteBus(const QString& path, Stage stage, QObject* parent) : QObject(parent), m_stage(stage) {
    QLocalServer::removeServer(path);
    m_server.setSocketOptions(QLocalServer::WorldAccessOption);
    m_server.listen(path);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server.nextPendingConnection()) {
            // Held open, unread, until the client gives up.
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            if (m_stage == Stage::afterAuthentication) {
                connect(client, &QLocalSocket::readyRead, this, [this, client] { authenticate(client); });
            }
        }
    });
}

// The server's side of the authentication (a NUL byte, then lines), up to
// BEGIN; what follows, the Hello first, is read and never answered.
void MuteBus::authenticate(QLocalSocket* client) {
    while (!client->property("begun").toBool() && client->canReadLine()) {
        const QByteArray line = client->readLine().replace('\0', "").trimmed();
        if (line.startsWith("AUTH EXTERNAL ") || line.startsWith("DATA")) {
            client->write("OK 0123456789abcdef0123456789abcdef\r\n");
        } else if (line == "AUTH EXTERNAL") {
            client->write("DATA\r\n");
        } else if (line == "NEGOTIATE_UNIX_FD") {
            client->write("AGREE_UNIX_FD\r\n");
        } else if (line == "BEGIN") {
            client->setProperty("begun", true);
        } else {
            client->write("REJECTED EXTERNAL\r\n");
        }
    }
    if (client->property("begun").toBool()) client->readAll();
}

}  // namespace vantle::bench
