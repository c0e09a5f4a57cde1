/*
 * Finds an icon's file by walking a list of themes that is built on the first look-up and then
 * only read. Loading follows the inheritance depth first, reads each theme's index once and notes
 * which of its folders exist. A look-up takes the themes in order, and within each tries the
 * folders that match the size before the nearest one. Loose pixmaps are the last resort.
 */
#include "platform/icon_theme_lookup.h"

#include "platform/paths.h"
#include "platform/untrusted_file.h"

#include <QDir>
#include <QFile>

#include <limits>
#include <sys/stat.h>

namespace vantle::platform {

namespace {

const QString kFallbackTheme = QStringLiteral("hicolor");
// In order of preference within one folder.
const QStringList kExtensions{QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".xpm")};

bool isRegularFile(const QString& path) {
    struct stat info {};
    // stat follows links, so a link to a regular file counts as one.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isFolder(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QStringList dataDirs() {
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // The default the XDG Base Directory Specification gives for a variable that is unset or
    // empty.
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    return dirs.split(u':', Qt::SkipEmptyParts);
}

void appendOnce(QStringList& list, const QString& path) {
    // Cleaning makes "/usr/share//icons" and "/usr/share/icons" one entry; a repeat keeps its
    // earlier, more important place.
    const QString clean = QDir::cleanPath(path);
    if (!list.contains(clean)) list.append(clean);
}

}  // namespace

// Touches no files: the themes are read by the first find().
IconThemeLookup::IconThemeLookup(QString theme, QStringList iconFolders, QStringList pixmapFolders)
    : m_theme(std::move(theme)), m_iconFolders(std::move(iconFolders)), m_pixmapFolders(std::move(pixmapFolders)) {}

std::shared_ptr<IconThemeLookup> IconThemeLookup::forEnvironment(const QString& theme) {
    QStringList icons;
    appendOnce(icons, Paths::home() + QStringLiteral("/.icons"));
    appendOnce(icons, Paths::dataHome() + QStringLiteral("/icons"));
    QStringList pixmaps;
    for (const QString& dir : dataDirs()) {
        appendOnce(icons, dir + QStringLiteral("/icons"));
        appendOnce(pixmaps, dir + QStringLiteral("/pixmaps"));
    }
    // Flatpak's exports are on XDG_DATA_DIRS where its profile script ran;
    // they are looked at either way, as the Cleaner lists their entries.
    appendOnce(icons, Paths::dataHome() + QStringLiteral("/flatpak/exports/share/icons"));
    appendOnce(icons, QStringLiteral("/var/lib/flatpak/exports/share/icons"));
    return std::make_shared<IconThemeLookup>(theme, icons, pixmaps);
}

void IconThemeLookup::load() {
    // The fallback comes last, even when a theme inherits it on the way.
    QStringList seen{kFallbackTheme};
    if (IconThemeIndex::isPlainName(m_theme)) loadTheme(m_theme, seen);
    if (auto fallback = readTheme(kFallbackTheme)) m_themes.append(std::move(fallback->first));
}

void IconThemeLookup::loadTheme(const QString& name, QStringList& seen) {
    // Ends cycles, such as two themes that inherit each other, and bounds the depth of the
    // recursion.
    if (seen.contains(name) || seen.size() >= kMaxThemes) return;
    // Noted before reading, so a theme that cannot be read also counts towards the limit and is
    // not tried again.
    seen.append(name);
    auto theme = readTheme(name);
    if (!theme) return;
    m_themes.append(std::move(theme->first));
    // A parent's own ancestors come before the next parent in the list.
    for (const QString& parent : theme->second) loadTheme(parent, seen);
}

std::optional<std::pair<IconThemeLookup::Theme, QStringList>> IconThemeLookup::readTheme(const QString& name) const {
    // The first index found describes the theme in every folder.
    std::optional<IconThemeIndex> index;
    for (const QString& folder : m_iconFolders) {
        const auto file = UntrustedFile::read(folder + u'/' + name + QStringLiteral("/index.theme"),
                                              IconThemeIndex::kMaxFileBytes);
        // Only a missing file sends the search on to the next folder. An index that is there but
        // cannot be read or parsed ends it, and the theme is left out.
        if (file.error == UntrustedFile::Error::absent) continue;
        if (file.ok()) index = IconThemeIndex::parse(file.bytes);
        break;
    }
    if (!index) return std::nullopt;
    Theme theme{name, {}};
    for (const IconThemeIndex::Directory& directory : index->directories()) {
        // One theme may be spread over several icon folders. For the same directory, the copy in
        // the more important folder is listed first and so found first.
        for (const QString& folder : m_iconFolders) {
            const QString path = folder + u'/' + name + u'/' + directory.path;
            if (isFolder(path)) theme.folders.append({path, directory});
        }
    }
    return std::make_pair(std::move(theme), index->inherits());
}

QString IconThemeLookup::findIn(const Theme& theme, const QString& name, int size, int scale) const {
    // First pass: the first folder made for this size that holds the icon wins, with no ranking
    // among them.
    for (const Theme::Folder& folder : theme.folders) {
        if (!folder.directory.matches(size, scale)) continue;
        for (const QString& extension : kExtensions) {
            const QString path = folder.path + u'/' + name + extension;
            if (isRegularFile(path)) return path;
        }
    }
    QString closest;
    int closestDistance = std::numeric_limits<int>::max();
    int closestPixels = 0;
    // Second pass: folders that cannot beat the best so far are skipped before any file is asked
    // about. For 32 pixels, fixed folders of 24 and 40 are both 8 away, and 40 wins.
    for (const Theme::Folder& folder : theme.folders) {
        const int distance = folder.directory.distance(size, scale);
        const int pixels = folder.directory.size * folder.directory.scale;
        // As near, the larger wins: shrinking keeps an icon sharp.
        if (distance > closestDistance || (distance == closestDistance && pixels <= closestPixels)) continue;
        for (const QString& extension : kExtensions) {
            const QString path = folder.path + u'/' + name + extension;
            if (!isRegularFile(path)) continue;
            closest = path;
            closestDistance = distance;
            closestPixels = pixels;
            break;
        }
    }
    return closest;
}

QString IconThemeLookup::find(const QString& name, int size, int scale) {
    if (!IconThemeIndex::isPlainName(name) || size <= 0 || scale <= 0) return {};
    // Threads that arrive during loading wait here. Afterwards m_themes no longer changes, so it
    // is read without a lock; code that alters it later would need one.
    std::call_once(m_loaded, [this] { load(); });
    for (const Theme& theme : m_themes) {
        // A nearest size in an earlier theme wins over an exact one in a later theme.
        if (QString path = findIn(theme, name, size, scale); !path.isEmpty()) return path;
    }
    // These folders state no sizes, so the wanted size plays no part here.
    for (const QString& folder : m_pixmapFolders) {
        for (const QString& extension : kExtensions) {
            const QString path = folder + u'/' + name + extension;
            if (isRegularFile(path)) return path;
        }
    }
    return {};
}

}  // namespace vantle::platform
