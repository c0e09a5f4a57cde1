#include "platform/single_instance.h"

#include "platform/own_file.h"
#include "platform/paths.h"
#include "platform/private_runtime_folder.h"
#include "platform/untrusted_file.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <sys/stat.h>

namespace vantle::platform {

namespace {
constexpr char kActivate[] = "activate\n";
constexpr char kShown[] = "shown\n";
constexpr int kRetryMs = 50;
// A socket's path is at most 108 bytes.
constexpr qint64 kMaxAddressBytes = 4096;
}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

SingleInstance::~SingleInstance() {
    if (m_server) m_server->close();
}

SingleInstance::Claim SingleInstance::claim(int timeoutMs) {
    const PrivateRuntimeFolder folder;
    if (!folder.isUsable()) {
        m_failure =
            QStringLiteral("cannot start: %1; set XDG_RUNTIME_DIR to a private folder of yours").arg(folder.problem());
        return Claim::failed;
    }
    m_folder = folder.path();
    m_socketPath = m_folder + "/" + m_name + ".socket";
    if (const OwnFile::Written settings = OwnFile::makeFolder(Paths::settingsFolder(), 0700); !settings) {
        qWarning("vantle: %s; one Vantle per runtime folder", qPrintable(settings.problem));
        lockIn(m_folder);
    } else {
        lockIn(Paths::settingsFolder());
    }

    const QDeadlineTimer deadline(timeoutMs);
    bool saidWaiting = false;
    for (;;) {
        // A lock left by a program that died is taken over (QLockFile checks its pid).
        if (m_lock->tryLock(0)) {
            // Made by Qt as the umask allows: the user's alone, like every file of ours.
            ::chmod(QFile::encodeName(m_lock->fileName()).constData(), 0600);
            return listen() ? Claim::primary : Claim::failed;
        }
        // A settings folder the lock cannot be made in (a read-only one) saves nothing either.
        if (m_lock->error() != QLockFile::LockFailedError && QFileInfo(m_lock->fileName()).path() != m_folder) {
            qWarning("vantle: cannot lock %s; one Vantle per runtime folder", qPrintable(m_lock->fileName()));
            lockIn(m_folder);
            continue;
        }
        const Answer answer = askToShow(static_cast<int>(deadline.remainingTime()));
        if (answer == Answer::shown) return Claim::handedOver;
        if (answer == Answer::silent || deadline.hasExpired()) {
            m_failure = QStringLiteral("the running Vantle (%1) did not answer within %2 s; quit it, then start again")
                            .arg(holder())
                            .arg(timeoutMs / 1000);
            return Claim::failed;
        }
        // The holder took the lock but does not listen yet: it is starting too.
        if (!saidWaiting) {
            qWarning("vantle: another Vantle (%s) is starting; waiting for it", qPrintable(holder()));
            saidWaiting = true;
        }
        QThread::msleep(kRetryMs);
    }
}

void SingleInstance::lockIn(const QString& folder) {
    m_addressPath = folder + "/" + m_name + ".address";
    m_lock = std::make_unique<QLockFile>(folder + "/" + m_name + ".lock");
}

bool SingleInstance::listen() {
    QLocalServer::removeServer(m_socketPath);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        m_failure = QStringLiteral("cannot start: cannot listen on %1: %2").arg(m_socketPath, server->errorString());
        delete server;
        return false;
    }
    m_server = server;
    // For a later launch from a shell with another runtime folder; without it, that one waits and gives up.
    if (const OwnFile::Written address = OwnFile::write(m_addressPath, QFile::encodeName(m_socketPath), 0600,
                                                        OwnFile::Sync::no);
        !address)
        qWarning("vantle: cannot write %s: %s", qPrintable(m_addressPath), qPrintable(address.problem));
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // Every whole line that came in: lines that arrive together come with one signal.
                while (peer->canReadLine()) {
                    // Only the one request we know; anything else is ignored.
                    if (peer->readLine() != kActivate) continue;
                    Q_EMIT activationRequested();
                    // The answer tells the later launch that this program is alive, not only its socket.
                    peer->write(kShown);
                }
            });
        }
    });
    return true;
}

SingleInstance::Answer SingleInstance::askToShow(int timeoutMs) const {
    const Answer here = askToShowAt(m_socketPath, timeoutMs);
    if (here != Answer::nobodyListening) return here;
    const UntrustedFile::Contents address = UntrustedFile::read(m_addressPath, kMaxAddressBytes);
    const QString there = address.ok() ? QFile::decodeName(address.bytes) : QString();
    if (there.isEmpty() || there == m_socketPath) return here;
    return askToShowAt(there, timeoutMs);
}

SingleInstance::Answer SingleInstance::askToShowAt(const QString& socketPath, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(qMax(timeoutMs, 1))) return Answer::nobodyListening;
    socket.write(kActivate);
    const QDeadlineTimer deadline(timeoutMs);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired()) return Answer::silent;
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            // Hung up without an answer: it is quitting, or not ours; look again.
            return socket.state() == QLocalSocket::ConnectedState ? Answer::silent : Answer::nobodyListening;
        }
    }
    return socket.readLine() == kShown ? Answer::shown : Answer::silent;
}

QString SingleInstance::holder() const {
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock && m_lock->getLockInfo(&pid, &host, &application)) return QStringLiteral("pid %1").arg(pid);
    return m_folder + "/" + m_name + ".lock";
}

}  // namespace vantle::platform
