#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <set>

#include <unistd.h>

namespace vantle::test {

// This process's open TCP connections to `port` on this machine: its own
// ends, told from a server's in the same process by their remote port, as
// the kernel lists them (/proc/self/fd and /proc/self/net/tcp*). A table read
// while sockets come and go may list one twice, so each counts once.
inline int ownConnectionsTo(quint16 port) {
    std::set<QByteArray> sockets;
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray path = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
        const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
        const QByteArray link(target, length > 0 ? length : 0);
        if (link.startsWith("socket:[")) sockets.insert(link.mid(8, link.size() - 9));
    }
    std::set<QByteArray> counted;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) continue;
        file.readLine();
        while (!file.atEnd()) {
            // sl, local address, remote address, state, ..., inode (the tenth).
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 10) continue;
            const QByteArray remotePort = fields[2].mid(fields[2].lastIndexOf(':') + 1);
            if (remotePort.toUShort(nullptr, 16) == port && sockets.count(fields[9])) counted.insert(fields[9]);
        }
    }
    return int(counted.size());
}

}  // namespace vantle::test
