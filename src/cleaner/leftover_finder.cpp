#include "cleaner/leftover_finder.h"

#include "cleaner/disk_usage.h"
#include "cleaner/name_component.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <algorithm>
#include <unistd.h>

namespace vantle {

bool LeftoverFinder::isSharedName(const QString& name) {
    static const QStringList shared{
        QStringLiteral("trash"),       QStringLiteral("applications"), QStringLiteral("autostart"),
        QStringLiteral("fonts"),       QStringLiteral("keyrings"),     QStringLiteral("flatpak"),
        QStringLiteral("icons"),       QStringLiteral("mime"),         QStringLiteral("systemd"),
        QStringLiteral("dbus-1"),      QStringLiteral("menus"),        QStringLiteral("recently-used.xbel"),
        QStringLiteral("mimeapps.list"), QStringLiteral("user-dirs.dirs"), QStringLiteral("vantle")};
    return shared.contains(name.toLower());
}

LeftoverFinder::Row LeftoverFinder::row(int index) const {
    const CleanerLocations& l = m_locations;
    switch (index) {
    case 0: return {l.cacheHome, QStringLiteral("Caches"), false, {}};
    case 1: return {l.configHome, QStringLiteral("Preferences"), false, {}};
    case 2: return {l.autostartFolder(), QStringLiteral("Preferences"), false, QStringLiteral(".desktop")};
    case 3: return {l.dataHome, QStringLiteral("Application Support"), true, {}};
    case 4: return {l.stateHome, QStringLiteral("Application Support"), true, {}};
    default: return {l.flatpakAppData, QStringLiteral("Container"), false, {}};
    }
}

std::optional<QString> LeftoverFinder::resolvedBase(const QString& base) {
    const QFileInfo info(base);
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty() || resolved == u"/" || !QFileInfo(resolved).isDir()) return std::nullopt;
    struct stat st;
    if (::stat(QFile::encodeName(resolved).constData(), &st) != 0 || st.st_uid != ::getuid()) return std::nullopt;
    return resolved;
}

bool LeftoverFinder::isUsersItem(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::getuid();
}

std::optional<AppLeftover> LeftoverFinder::candidate(int index, const QString& bundleId, const QString& name) const {
    const Row r = row(index);
    const QString stem = r.byName ? name : bundleId;
    if (!NameComponent::isValid(stem) || isSharedName(stem)) return std::nullopt;
    const auto base = resolvedBase(r.base);
    if (!base) return std::nullopt;
    const auto path = NameComponent::childPath(*base, stem + r.suffix);
    if (!path || !isUsersItem(*path)) return std::nullopt;
    return AppLeftover{*path, *path, r.label, 0};
}

QList<AppLeftover> LeftoverFinder::findLeftovers(const QString& bundleId, const QString& name,
                                                 const std::atomic<bool>* cancelled) const {
    QList<AppLeftover> found;
    for (int index = 0; index < kRows; ++index) {
        auto item = candidate(index, bundleId, name);
        if (!item || std::any_of(found.cbegin(), found.cend(),
                                 [&](const AppLeftover& seen) { return seen.path == item->path; })) {
            continue;
        }
        item->bytes = DiskUsage::sizeOfItem(item->path, DiskUsage::kTimeLimit, cancelled);
        found.append(*item);
    }
    return found;
}

bool LeftoverFinder::isOffered(const QString& path) const {
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    const QString parent = path.left(path.size() - fileName.size() - 1);
    for (int index = 0; index < kRows; ++index) {
        const Row r = row(index);
        const auto base = resolvedBase(r.base);
        if (!base || *base != parent || !fileName.endsWith(r.suffix)) continue;
        const QString stem = fileName.chopped(r.suffix.size());
        if (candidate(index, stem, stem).has_value()) return true;
    }
    return false;
}

}  // namespace vantle
