// Extraction of the downloaded ZIP, with libzip, and the search for the bundle.
#include "updater/update_installer.h"

#include "platform/own_file.h"
#include "updater/tree_removal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace vantle {
namespace {

// Discarding closes the archive without writing anything back, which suits one opened read-only.
struct ArchiveClose {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryClose {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

// The entry's Unix file type, when the archive was made on a Unix system.
std::optional<mode_t> unixMode(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return std::nullopt;
    if (system != ZIP_OPSYS_UNIX) return std::nullopt;
    // Unix archivers keep the file mode in the upper 16 bits: 0x81ED0000 gives 0x81ED, octal
    // 0100755, a regular file with mode 0755.
    return mode_t(attributes >> 16);
}

// Unpacks the entry into memory and writes it in one go, so a read error or a spent budget leaves
// no partial file. `budget` is shared by all entries of an extraction and is lowered here; `why`
// is set whenever the result is false.
bool writeEntry(zip_t* archive, zip_uint64_t index, const QString& path, mode_t mode, qint64& budget, QString& why) {
    std::unique_ptr<zip_file_t, EntryClose> entry(zip_fopen_index(archive, index, 0));
    if (!entry) {
        why = QString::fromUtf8(zip_strerror(archive));
        return false;
    }
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer, sizeof buffer);
        if (read < 0) {
            why = QString::fromUtf8(zip_file_strerror(entry.get()));
            return false;
        }
        if (read == 0) break;
        // Counts the bytes really unpacked, as the sizes summed by checkZipEntries() are only what
        // the archive declares. With 50000 left, a read of 65536 goes below zero and stops before
        // the chunk is kept.
        budget -= read;
        if (budget < 0) {
            why = QStringLiteral("archive expands beyond its limit");
            return false;
        }
        bytes.append(buffer, qsizetype(read));
    }
    // Only read from here on: the signed copy made of it is what must reach the disk.
    const platform::OwnFile::Written written = platform::OwnFile::write(path, bytes, mode, platform::OwnFile::Sync::no);
    if (!written) {
        why = QStringLiteral("cannot write ") + path + QStringLiteral(": ") + written.problem;
        return false;
    }
    return true;
}

// Looks through a whole level before going deeper, so a bundle here wins over one inside an
// earlier sibling. Links are skipped, which keeps the search inside the folder and out of loops,
// and sorting by name makes the choice repeatable.
std::optional<QString> findIn(const QString& folder, int depth) {
    if (depth > 32) return std::nullopt;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isDir()) continue;
        if (entry.fileName() == QLatin1String("Vantle.app") || entry.fileName() == QLatin1String("kElvas.app"))
            return entry.absoluteFilePath();
    }
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isDir()) continue;
        if (const std::optional<QString> found = findIn(entry.absoluteFilePath(), depth + 1)) return found;
    }
    return std::nullopt;
}

}  // namespace

// Accepts relative paths whose parts all have a real name, so that joining one to the target
// folder cannot lead out of it: "a/b" and "a/b/" pass, while "../a", "/a" and "a//b" do not.
bool UpdateInstaller::isSafeZipEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.size() > 1024) return false;
    for (QChar c : name) {
        if (c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    }
    QStringList parts = name.split(u'/');
    if (parts.last().isEmpty()) parts.removeLast();  // a folder's trailing "/"
    if (parts.isEmpty()) return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    }
    return true;
}

namespace {

// An item's place in the list is its index in the archive, and writeZipEntries() relies on that:
// leaving out or reordering items would write the wrong contents under a name.
struct ZipItem {
    QString name;
    bool folder;
    mode_t mode;
};

// Every entry checked, nothing written yet: the entries, or why the archive is refused.
std::optional<QString> checkZipEntries(zip_t* archive, qint64 archiveBytes, const UpdateInstaller::ZipLimits& limits,
                                       QList<ZipItem>& entries) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > limits.entries) return QStringLiteral("too many entries");
    QSet<QString> names;
    qint64 declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive, zip_uint64_t(i), 0);
        // A name that cannot be read becomes empty, which the next test refuses.
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!UpdateInstaller::isSafeZipEntryName(name)) return QStringLiteral("unsafe entry name \"") + name + u'"';
        const bool folderEntry = name.endsWith(u'/');
        // Compared without the slash, so a file "a" and a folder "a/" count as duplicates.
        const QString plain = folderEntry ? name.chopped(1) : name;
        if (names.contains(plain)) return QStringLiteral("duplicate entry \"") + name + u'"';
        names.insert(plain);
        const std::optional<mode_t> mode = unixMode(archive, zip_uint64_t(i));
        // Type bits of zero say nothing about the type, so the trailing slash alone decides.
        // Otherwise the two must agree: a regular file without the slash, or a folder with it.
        if (mode && (*mode & S_IFMT) != 0) {
            if (S_ISLNK(*mode)) return QStringLiteral("link entry \"") + name + u'"';
            if (!(S_ISREG(*mode) && !folderEntry) && !(S_ISDIR(*mode) && folderEntry))
                return QStringLiteral("special entry \"") + name + u'"';
        }
        zip_stat_t sizes;
        zip_stat_init(&sizes);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &sizes) != 0 || !(sizes.valid & ZIP_STAT_SIZE))
            return QStringLiteral("unreadable entry \"") + name + u'"';
        // Each size is capped at one above the limit, which is enough to be refused and keeps the
        // sum from overflowing: with a limit of 100, a declared size of 2^63 adds 101.
        declared += qint64(std::min<zip_uint64_t>(sizes.size, zip_uint64_t(limits.bytes) + 1));
        if (declared > limits.bytes) return QStringLiteral("archive expands beyond its limit");
        // Of the archive's permissions only "executable by someone" survives: 04755 becomes 0755
        // and 0600 becomes 0644.
        const bool executable = mode && (*mode & 0111);
        entries.append({name, folderEntry, mode_t(folderEntry || executable ? 0755 : 0644)});
    }
    // With a ratio of 100, a 2000-byte archive may declare up to 200000 bytes. An archive size of
    // 0 counts as 1.
    if (declared > std::max<qint64>(archiveBytes, 1) * limits.ratio)
        return QStringLiteral("archive expands too far for its size");
    return std::nullopt;
}

std::optional<QString> writeZipEntries(zip_t* archive, const QList<ZipItem>& entries, const QString& folder,
                                       qint64 budget) {
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ZipItem& entry = entries.at(i);
        const QString path = folder + u'/' + entry.name;
        if (entry.folder) {
            if (!platform::OwnFile::makeFolder(path, 0755)) return QStringLiteral("cannot create ") + path;
            continue;
        }
        // The archive may hold no entry for the parent folder, or list it after the file.
        if (!platform::OwnFile::makeFolder(QFileInfo(path).path(), 0755))
            return QStringLiteral("cannot create ") + QFileInfo(path).path();
        QString why;
        if (!writeEntry(archive, zip_uint64_t(i), path, entry.mode, budget, why)) return why;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> UpdateInstaller::extractZip(const QString& zipPath, const QString& folder) {
    return extractZip(zipPath, folder, ZipLimits());
}

// Returns none on success, otherwise the reason as text. All entries are checked before the folder
// is made, so a refused archive leaves nothing on disk.
std::optional<QString> UpdateInstaller::extractZip(const QString& zipPath, const QString& folder,
                                                   const ZipLimits& limits) {
    int error = 0;
    std::unique_ptr<zip_t, ArchiveClose> archive(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t detail;
        zip_error_init_with_code(&detail, error);
        // Copied into a QString before zip_error_fini() frees what the text may point to.
        const QString text = QString::fromUtf8(zip_error_strerror(&detail));
        zip_error_fini(&detail);
        return text;
    }
    QList<ZipItem> entries;
    const qint64 archiveBytes = QFileInfo(zipPath).size();
    if (std::optional<QString> failure = checkZipEntries(archive.get(), archiveBytes, limits, entries)) return failure;
    // mkdir also fails when the folder already exists. Extraction therefore starts in a new one,
    // and the removal after a failure deletes only a folder this call made.
    if (::mkdir(QFile::encodeName(folder).constData(), 0755) != 0) return QStringLiteral("cannot create ") + folder;
    std::optional<QString> failure = writeZipEntries(archive.get(), entries, folder, limits.bytes);
    if (failure) TreeRemoval::remove(folder);
    return failure;
}

std::optional<QString> UpdateInstaller::findExtractedApp(const QString& folder) { return findIn(folder, 0); }

}  // namespace vantle
