#include "platform/trash.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <unistd.h>

namespace vantle::platform {
namespace {

// Every folder a move of `path` may make: the home Trash, and the Trash
// folders at the top of the file system the item (or what it leads to) is on.
QStringList trashFoldersFor(const QString& path) {
    const QString uid = QString::number(::getuid());
    QStringList trashes{Paths::dataHome() + QStringLiteral("/Trash")};
    const QFileInfo item(path);
    for (const QString& where : {item.absoluteFilePath(), item.canonicalFilePath()}) {
        const QString top = where.isEmpty() ? QString() : QStorageInfo(where).rootPath();
        if (top.isEmpty()) continue;
        const QString base = top == u"/" ? QString() : top;
        trashes << base + QStringLiteral("/.Trash-") + uid << base + QStringLiteral("/.Trash/") + uid;
    }
    QStringList folders;
    for (const QString& trash : trashes) {
        folders << trash + QStringLiteral("/files") << trash + QStringLiteral("/info") << trash;
    }
    return folders;
}

}  // namespace

Trash::Outcome Trash::moveItem(const QString& path) {
    QStringList made = trashFoldersFor(path);
    made.removeIf([](const QString& folder) { return QFileInfo::exists(folder) || QFileInfo(folder).isSymLink(); });
    QFile item(path);
    if (item.moveToTrash()) return {true, {}};
    // Only what this move made, and only while empty: inner folders first.
    for (const QString& folder : std::as_const(made)) QDir().rmdir(folder);
    return {false, item.errorString()};
}

}  // namespace vantle::platform
