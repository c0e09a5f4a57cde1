#include "platform/private_runtime_folder.h"

#include "platform/own_file.h"
#include "platform/paths.h"

#include <QDir>
#include <QSysInfo>

namespace vantle::platform {

PrivateRuntimeFolder::PrivateRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && QDir(runtime).exists()) {
        m_path = runtime + QStringLiteral("/vantle");
        // One of another user's (a shell of `sudo -u`) is no place of ours.
        if (OwnFile::makeFolder(m_path, 0700)) return;
    }
    // Per machine: a home shared between machines shares its cache.
    m_path = Paths::cacheHome() + QStringLiteral("/kElvas/runtime-") + QSysInfo::machineHostName();
    m_problem = OwnFile::makeFolder(m_path, 0700).problem;
}

}  // namespace vantle::platform
