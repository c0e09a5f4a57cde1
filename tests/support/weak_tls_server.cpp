/*
 * Runs the openssl command as a child process that serves TLS with a given identity. The
 * constructor writes the certificate and key to a temporary folder, starts the process and waits
 * until it prints its port or stops running. A port of zero therefore means that no server came
 * up, and an address from url() is of use only when isListening() is true.
 */
#include "support/weak_tls_server.h"

#include "support/event_loop.h"

#include <QFile>
#include <QRegularExpression>

namespace vantle::test {

namespace {

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

}  // namespace

WeakTlsServer::WeakTlsServer(const TestCertificateAuthority::Identity& identity) {
    const QString certificate = m_dir.filePath(QStringLiteral("server.pem"));
    const QString key = m_dir.filePath(QStringLiteral("server.key"));
    if (!writeFile(certificate, identity.certificate.toPem()) || !writeFile(key, identity.key.toPem())) return;
    // Port 0 lets the system pick a free one, so servers running side by side do not collide.
    m_server.start(QStringLiteral("openssl"),
                   {QStringLiteral("s_server"), QStringLiteral("-accept"), QStringLiteral("127.0.0.1:0"),
                    QStringLiteral("-cert"), certificate, QStringLiteral("-key"), key, QStringLiteral("-cipher"),
                    QStringLiteral("DEFAULT:@SECLEVEL=0"), QStringLiteral("-www")});
    // It says where it listens once it does: "ACCEPT 127.0.0.1:43579".
    static const QRegularExpression accepting(QStringLiteral("ACCEPT 127\\.0\\.0\\.1:(\\d+)"));
    // The line may arrive in pieces, so the output is gathered and searched as a whole each time.
    QByteArray said;
    spinUntil([&] {
        said += m_server.readAllStandardOutput();
        const QRegularExpressionMatch match = accepting.match(QString::fromLatin1(said));
        if (match.hasMatch()) m_port = quint16(match.captured(1).toUInt());
        return m_port != 0 || m_server.state() == QProcess::NotRunning;
    });
}

WeakTlsServer::~WeakTlsServer() {
    // The process is gone before the members are destroyed, the folder with its key among them.
    m_server.kill();
    m_server.waitForFinished();
}

QUrl WeakTlsServer::url(const QString& path) const {
    return QUrl(QStringLiteral("https://localhost:%1%2").arg(m_port).arg(path));
}

}  // namespace vantle::test
