#include "platform/private_runtime_folder.h"

#include "platform/system_error.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vantle::platform {

namespace {

QString folderPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && QDir(runtime).exists()) return runtime + QStringLiteral("/vantle");
    return QDir::tempPath() + QStringLiteral("/vantle-") + QString::number(::geteuid());
}

}  // namespace

PrivateRuntimeFolder::PrivateRuntimeFolder() : m_path(folderPath()) {
    const QByteArray name = QFile::encodeName(m_path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        m_problem = QStringLiteral("cannot create %1: %2").arg(m_path, systemError());
        return;
    }
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        m_problem = QStringLiteral("cannot use %1: %2").arg(m_path, systemError());
    } else if (!S_ISDIR(info.st_mode)) {
        m_problem = QStringLiteral("%1 is not a folder").arg(m_path);
    } else if (info.st_uid != ::geteuid()) {
        m_problem = QStringLiteral("%1 belongs to another user (uid %2)").arg(m_path).arg(info.st_uid);
    } else if ((info.st_mode & 0077) != 0 && ::chmod(name.constData(), 0700) != 0) {
        m_problem = QStringLiteral("cannot make %1 private: %2").arg(m_path, systemError());
    }
}

}  // namespace vantle::platform
