/*
 * Writes and strictly reads a list of files, one per line: digest, size and path, parted by two
 * spaces. parse() refuses the whole text at the first bad line. Each entry has one accepted
 * spelling, so entries that were read give the same bytes again through lineOf().
 */
#include "updater/bundle_manifest.h"

#include <QStringList>

#include <algorithm>

namespace vantle {
namespace {

constexpr int kHexDigits = 64;
// Eighteen digits stay below 10^18, and a qint64 holds about 9.2 × 10^18, so the sum in
// manifestSize() cannot overflow.
constexpr int kMaxSizeDigits = 18;
constexpr qsizetype kMaxPathBytes = 4096;

bool isManifestDigest(const QByteArray& text) {
    return text.size() == kHexDigits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::optional<qint64> manifestSize(const QByteArray& digits) {
    // "0" passes, "007" does not: a leading zero would give one size two spellings.
    if (digits.isEmpty() || digits.size() > kMaxSizeDigits || (digits.size() > 1 && digits.startsWith('0')))
        return std::nullopt;
    qint64 size = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        size = size * 10 + (c - '0');
    }
    return size;
}

}  // namespace

bool BundleManifest::isAcceptablePath(const QString& path) {
    if (path.isEmpty() || path.toUtf8().size() > kMaxPathBytes) return false;
    for (QChar c : path) {
        if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter) return false;
    }
    // Empty parts rule out "/a", "a//b" and "a/", so an accepted path is relative and cannot climb
    // out with "..".
    const QStringList parts = path.split(u'/');
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

QByteArray BundleManifest::lineOf(const Entry& entry) {
    return entry.sha256Hex + "  " + QByteArray::number(entry.size) + "  " + entry.path.toUtf8() + '\n';
}

std::optional<QList<BundleManifest::Entry>> BundleManifest::parse(const QByteArray& text) {
    // An empty text is a valid list without entries. Otherwise the closing newline is required,
    // which also ensures that the search for a line's end below finds one.
    if (!text.isEmpty() && !text.endsWith('\n')) return std::nullopt;
    QList<Entry> entries;
    QByteArray previous;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf('\n', start);
        const QByteArray line = text.mid(start, end - start);
        start = end + 1;
        // The size starts at 64 + 2 = 66. A size of "12" ends at 68 and its path starts at 70;
        // later double spaces belong to the path.
        const qsizetype sizeStart = kHexDigits + 2;
        const qsizetype sizeEnd = line.indexOf("  ", sizeStart);
        if (line.size() < sizeStart || line.mid(kHexDigits, 2) != "  " || sizeEnd < 0) return std::nullopt;
        const QByteArray rawPath = line.mid(sizeEnd + 2);
        const std::optional<qint64> size = manifestSize(line.mid(sizeStart, sizeEnd - sizeStart));
        const QString path = QString::fromUtf8(rawPath);
        // A name must read back to the same bytes: no invalid UTF-8 in disguise.
        if (!isManifestDigest(line.left(kHexDigits)) || !size || !isAcceptablePath(path) || path.toUtf8() != rawPath ||
            (!previous.isNull() && !(previous < rawPath)))
            return std::nullopt;
        // Paths must rise strictly in byte order, so a duplicate is refused as well: "a", "b"
        // passes, "a", "a" does not.
        previous = rawPath;
        entries.append({line.left(kHexDigits), *size, path});
    }
    return entries;
}

}  // namespace vantle
