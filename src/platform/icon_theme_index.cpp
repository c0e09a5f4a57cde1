/*
 * Turns the text of an index.theme into a list of icon folders and parent themes, and tells how
 * well a folder suits a wanted size. The text is first split into groups of keys; the "Icon Theme"
 * group then names the folders, and each folder's own group gives its sizes. Folders without a
 * group or a usable size are left out, while other missing or out-of-range numbers get defaults. A
 * caller tries matches() first and uses distance() to rank the folders when none fits.
 */
#include "platform/icon_theme_index.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>

namespace vantle::platform {

namespace {

using Group = QHash<QString, QString>;

// Every group's keys; a key written twice keeps its first value.
QHash<QString, Group> groupsOf(const QByteArray& text) {
    QHash<QString, Group> groups;
    Group* current = nullptr;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Adding a group may move the others in the hash, so the pointer is taken anew at each
            // header and no group is added while it is in use.
            current = &groups[line.mid(1, line.size() - 2)];
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines before the first header, lines without "=" and lines with nothing in front
        // of it.
        if (!current || equals <= 0) continue;
        current->insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return groups;
}

// Keeps the order of first appearance: "a, b,,a" gives a and b.
QStringList listOf(const QString& value) {
    QStringList items;
    for (const QString& item : value.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty() && !items.contains(trimmed)) items.append(trimmed);
    }
    return items;
}

// A number that is garbled or out of range counts as missing, so the caller's default applies to
// it too.
std::optional<int> numberIn(const Group& group, const QString& key, int lowest, int highest) {
    const auto found = group.constFind(key);
    if (found == group.cend()) return std::nullopt;
    bool ok = false;
    const int value = found->toInt(&ok);
    if (!ok || value < lowest || value > highest) return std::nullopt;
    return value;
}

// A folder inside the theme's: relative, without "." or ".." steps.
bool staysInside(const QString& path) {
    if (path.isEmpty() || path.startsWith(u'/')) return false;
    // An empty step fails as well, so "a//b" and "apps/" are refused while "48x48/apps" passes.
    const QStringList steps = path.split(u'/');
    return std::none_of(steps.cbegin(), steps.cend(),
                        [](const QString& step) { return step.isEmpty() || step == u"." || step == u".."; });
}

std::optional<IconThemeIndex::Directory> directoryOf(const QString& path, const Group& group) {
    using Directory = IconThemeIndex::Directory;
    Directory directory;
    directory.path = path;
    // Size is the one key without a default, and the limits below fall back on it: Size=48 alone
    // gives a range of 48 to 48.
    const auto size = numberIn(group, QStringLiteral("Size"), 1, IconThemeIndex::kMaxSize);
    if (!size) return std::nullopt;
    directory.size = *size;
    directory.scale = numberIn(group, QStringLiteral("Scale"), 1, IconThemeIndex::kMaxScale).value_or(1);
    const QString type = group.value(QStringLiteral("Type"), QStringLiteral("Threshold"));
    if (type == u"Fixed") {
        directory.type = Directory::Type::fixed;
    } else if (type == u"Scalable") {
        directory.type = Directory::Type::scalable;
    } else {
        // A type that is not known is treated like a missing one.
        directory.type = Directory::Type::threshold;
    }
    directory.minSize = numberIn(group, QStringLiteral("MinSize"), 1, IconThemeIndex::kMaxSize).value_or(*size);
    directory.maxSize = numberIn(group, QStringLiteral("MaxSize"), 1, IconThemeIndex::kMaxSize).value_or(*size);
    directory.threshold = numberIn(group, QStringLiteral("Threshold"), 0, IconThemeIndex::kMaxSize).value_or(2);
    return directory;
}

}  // namespace

// Sizes are compared before scaling and the scale must be equal. A threshold folder of size 48
// with threshold 2 takes 46 to 50.
bool IconThemeIndex::Directory::matches(int wanted, int wantedScale) const {
    if (scale != wantedScale) return false;
    switch (type) {
    case Type::fixed: return size == wanted;
    case Type::scalable: return minSize <= wanted && wanted <= maxSize;
    case Type::threshold: return size - threshold <= wanted && wanted <= size + threshold;
    }
    return false;
}

int IconThemeIndex::Directory::distance(int wanted, int wantedScale) const {
    // Here both sides are in device pixels, so scales may differ: 48 at scale 1 is 0 away from a
    // fixed folder of 24 at scale 2, though matches() refuses it. For 32 at scale 1, a threshold
    // folder of 48 with threshold 2 is 46 - 32 = 14 away.
    const int pixels = wanted * wantedScale;
    int lowest = size;
    int highest = size;
    if (type == Type::scalable) {
        lowest = minSize;
        highest = maxSize;
    } else if (type == Type::threshold) {
        lowest = size - threshold;
        highest = size + threshold;
    }
    if (pixels < lowest * scale) return lowest * scale - pixels;
    if (pixels > highest * scale) return pixels - highest * scale;
    return 0;
}

bool IconThemeIndex::isPlainName(QStringView name) {
    // A NUL would end the path early once it is passed to a C call.
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u".." && !name.contains(QChar(0));
}

std::optional<IconThemeIndex> IconThemeIndex::parse(const QByteArray& text) {
    const QHash<QString, Group> groups = groupsOf(text);
    const auto theme = groups.constFind(QStringLiteral("Icon Theme"));
    if (theme == groups.cend()) return std::nullopt;
    IconThemeIndex index;
    QStringList paths = listOf(theme->value(QStringLiteral("Directories")));
    for (const QString& scaled : listOf(theme->value(QStringLiteral("ScaledDirectories")))) {
        // listOf() removes repeats within one list only; this removes those between the two.
        if (!paths.contains(scaled)) paths.append(scaled);
    }
    for (const QString& path : paths) {
        // The limit counts folders that were kept, so entries dropped below do not use it up.
        if (index.m_directories.size() == kMaxDirectories) break;
        const auto group = groups.constFind(path);
        if (group == groups.cend() || !staysInside(path)) continue;
        if (auto directory = directoryOf(path, *group)) index.m_directories.append(std::move(*directory));
    }
    for (const QString& name : listOf(theme->value(QStringLiteral("Inherits")))) {
        if (index.m_inherits.size() == kMaxInherits) break;
        if (isPlainName(name)) index.m_inherits.append(name);
    }
    return index;
}

}  // namespace vantle::platform
