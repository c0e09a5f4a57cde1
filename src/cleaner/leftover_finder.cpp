/*
 * Finds an application's leftovers by trying one name in each of a fixed set of base folders. row
 * gives the base, the label and the naming rule; candidate joins the resolved base with the
 * checked name and drops what must not be offered. findLeftovers runs candidate over the rows and
 * measures the hits, while isOffered takes a path apart and sends its name through candidate
 * again, so both follow the same rules. The home and the user's folders are resolved once, at
 * construction; bases and items are looked at afresh on each call.
 */
#include "cleaner/leftover_finder.h"

#include "cleaner/disk_usage.h"
#include "cleaner/name_component.h"
#include "platform/untrusted_file.h"

#include <QDir>
#include <QHash>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <algorithm>
#include <unistd.h>

namespace vantle {

// The later members are computed from m_locations, since the parameter has been moved from by
// then; this relies on m_locations being declared first.
LeftoverFinder::LeftoverFinder(CleanerLocations locations)
    : m_locations(std::move(locations)),
      m_home(QFileInfo(m_locations.home).canonicalFilePath()),
      m_userFolders(userFolders(m_locations)) {}

bool LeftoverFinder::isSharedName(const QString& name) {
    // The desktop's own folders, which every application reads and writes.
    static const QStringList shared{QStringLiteral("trash"),           QStringLiteral("applications"),
                                    QStringLiteral("autostart"),       QStringLiteral("fonts"),
                                    QStringLiteral("keyrings"),        QStringLiteral("flatpak"),
                                    QStringLiteral("icons"),           QStringLiteral("mime"),
                                    QStringLiteral("systemd"),         QStringLiteral("dbus-1"),
                                    QStringLiteral("menus"),           QStringLiteral("recently-used.xbel"),
                                    QStringLiteral("mimeapps.list"),   QStringLiteral("user-dirs.dirs"),
                                    QStringLiteral("vantle"),          QStringLiteral("dconf"),
                                    QStringLiteral("pulse"),           QStringLiteral("pipewire"),
                                    QStringLiteral("wireplumber"),     QStringLiteral("environment.d"),
                                    QStringLiteral("gnome-shell"),     QStringLiteral("xdg-desktop-portal"),
                                    QStringLiteral("user-dirs.locale")};
    static const QStringList sharedFamilies{QStringLiteral("gtk-"), QStringLiteral("kwallet"), QStringLiteral("kde")};
    // Compared in lower case, so "Trash" is shared too. A family matches by prefix: "gtk-3.0"
    // falls under "gtk-".
    const QString lower = name.toLower();
    return shared.contains(lower) || std::any_of(sharedFamilies.cbegin(), sharedFamilies.cend(),
                                                 [&](const QString& family) { return lower.startsWith(family); });
}

// The English names go in even when user-dirs.dirs names other folders, so both "Documents" and
// "Dokumente" are kept from being offered.
QStringList LeftoverFinder::userFolders(const CleanerLocations& l) {
    QHash<QString, QString> named{{QStringLiteral("DESKTOP"), QStringLiteral("Desktop")},
                                  {QStringLiteral("DOCUMENTS"), QStringLiteral("Documents")},
                                  {QStringLiteral("DOWNLOAD"), QStringLiteral("Downloads")},
                                  {QStringLiteral("MUSIC"), QStringLiteral("Music")},
                                  {QStringLiteral("PICTURES"), QStringLiteral("Pictures")},
                                  {QStringLiteral("PUBLICSHARE"), QStringLiteral("Public")},
                                  {QStringLiteral("TEMPLATES"), QStringLiteral("Templates")},
                                  {QStringLiteral("VIDEOS"), QStringLiteral("Videos")}};
    QStringList paths;
    for (const QString& name : std::as_const(named)) paths.append(l.home + u'/' + name);
    // XDG_DOCUMENTS_DIR="$HOME/Dokumente": a path, absolute or from the home folder.
    const auto file = platform::UntrustedFile::read(l.configHome + QStringLiteral("/user-dirs.dirs"), 64 * 1024);
    for (const QString& line : QString::fromUtf8(file.bytes).split(u'\n')) {
        const QString trimmed = line.trimmed();
        const qsizetype equals = trimmed.indexOf(u'=');
        if (!trimmed.startsWith(QStringLiteral("XDG_")) || equals < 0) continue;
        QString value = trimmed.mid(equals + 1);
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) value = value.mid(1, value.size() - 2);
        // "$HOME" is five characters, so "$HOME/Dokumente" becomes the home path plus
        // "/Dokumente". A value that is still relative after this is dropped.
        if (value.startsWith(QStringLiteral("$HOME"))) value = l.home + value.mid(5);
        if (QDir::isAbsolutePath(value)) paths.append(QDir::cleanPath(value));
    }
    QStringList resolved;
    for (const QString& path : std::as_const(paths)) {
        // Both the written and the resolved form are kept: candidate compares a path whose base is
        // resolved but whose last part may itself be a link.
        resolved.append(path);
        const QString real = QFileInfo(path).canonicalFilePath();
        if (!real.isEmpty()) resolved.append(real);
    }
    return resolved;
}

// The order here is the order of the results. Any index past 4 gives the Flatpak row, so a new row
// needs its own case and a higher kRows.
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

// Ownership and place are judged on the resolved folder, so a link inside the home folder that
// leads out of it is refused. The slash in the prefix test keeps "/home/ann2" from passing as part
// of "/home/ann". A home that cannot be resolved, or is "/", refuses every base.
std::optional<QString> LeftoverFinder::resolvedBase(const QString& base) const {
    const QFileInfo info(base);
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty() || resolved == u"/" || !QFileInfo(resolved).isDir()) return std::nullopt;
    // A variable that points elsewhere (at /etc, say) names no folder of the user's.
    if (m_home.isEmpty() || m_home == u"/" || (resolved != m_home && !resolved.startsWith(m_home + u'/'))) {
        return std::nullopt;
    }
    struct stat st;
    if (::stat(QFile::encodeName(resolved).constData(), &st) != 0 || st.st_uid != ::getuid()) return std::nullopt;
    return resolved;
}

// lstat looks at a link itself, so the link's owner decides and not its target's.
bool LeftoverFinder::isUsersItem(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::getuid();
}

std::optional<AppLeftover> LeftoverFinder::candidate(int index, const QString& bundleId, const QString& name) const {
    const Row r = row(index);
    const QString stem = r.byName ? name : bundleId;
    // The stem is tested before the suffix is added: "fonts.desktop" would no longer match the
    // shared name "fonts".
    if (!NameComponent::isValid(stem) || isSharedName(stem)) return std::nullopt;
    const auto base = resolvedBase(r.base);
    if (!base) return std::nullopt;
    const auto path = NameComponent::childPath(*base, stem + r.suffix);
    if (!path || !isUsersItem(*path) || *path == m_home || m_userFolders.contains(*path)) return std::nullopt;
    return AppLeftover{*path, *path, r.label, 0};
}

QList<AppLeftover> LeftoverFinder::findLeftovers(const QString& bundleId, const QString& name,
                                                 const std::atomic<bool>* cancelled) const {
    QList<AppLeftover> found;
    for (int index = 0; index < kRows; ++index) {
        // Two rows can lead to the same item, for example when the data and state folders are one;
        // the first row's label stays and the size is counted once.
        auto item = candidate(index, bundleId, name);
        if (!item || std::any_of(found.cbegin(), found.cend(),
                                 [&](const AppLeftover& seen) { return seen.path == item->path; })) {
            continue;
        }
        // The time limit applies to each item separately. A measurement that is cancelled or runs
        // out of time still yields a size, so the item stays in the list.
        item->bytes = DiskUsage::sizeOfItem(item->path, DiskUsage::kTimeLimit, cancelled);
        found.append(*item);
    }
    return found;
}

// Splits "/home/ann/.cache/foo" into "/home/ann/.cache" and "foo", then looks for a row whose
// resolved base is exactly that parent. A path ending in a slash has an empty name, which
// candidate refuses.
bool LeftoverFinder::isOffered(const QString& path) const {
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    const QString parent = path.left(path.size() - fileName.size() - 1);
    for (int index = 0; index < kRows; ++index) {
        const Row r = row(index);
        const auto base = resolvedBase(r.base);
        if (!base || *base != parent || !fileName.endsWith(r.suffix)) continue;
        const QString stem = fileName.chopped(r.suffix.size());
        // The path does not tell whether its name was an id or a display name, so the stem is
        // passed as both and the row picks.
        if (candidate(index, stem, stem).has_value()) return true;
    }
    return false;
}

}  // namespace vantle
