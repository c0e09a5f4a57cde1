#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

namespace vantle::test {

// How many descriptors of this process are open on files under `folder`.
inline int openFilesUnder(const QString& folder) {
    const QString prefix = QFileInfo(folder).canonicalFilePath() + "/";
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n = ::readlink(fds.filePath(fd).toLocal8Bit().constData(), target, sizeof target - 1);
        if (n > 0 && QString::fromLocal8Bit(target, n).startsWith(prefix)) ++count;
    }
    return count;
}

}  // namespace vantle::test
