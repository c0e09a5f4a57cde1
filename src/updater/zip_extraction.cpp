// Extraction of the downloaded ZIP, with libzip, and the search for the bundle.
#include "updater/update_installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vantle {
namespace {

constexpr zip_int64_t kMaxEntries = 100'000;
constexpr qint64 kMaxExtractedBytes = qint64(2) << 30;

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
    return mode_t(attributes >> 16);
}

bool writeEntry(zip_t* archive, zip_uint64_t index, const QString& path, mode_t mode, qint64& budget, QString& why) {
    std::unique_ptr<zip_file_t, EntryClose> entry(zip_fopen_index(archive, index, 0));
    if (!entry) {
        why = QString::fromUtf8(zip_strerror(archive));
        return false;
    }
    // O_EXCL: a second entry of the same name, or anything already there, fails.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode);
    if (fd < 0) {
        why = QStringLiteral("cannot create ") + path;
        return false;
    }
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer, sizeof buffer);
        if (read < 0) {
            why = QString::fromUtf8(zip_file_strerror(entry.get()));
            ok = false;
            break;
        }
        if (read == 0) break;
        budget -= read;
        if (budget < 0) {
            why = QStringLiteral("archive expands beyond its limit");
            ok = false;
            break;
        }
        if (::write(fd, buffer, size_t(read)) != read) {
            why = QStringLiteral("cannot write ") + path;
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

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

std::optional<QString> UpdateInstaller::extractZip(const QString& zipPath, const QString& folder) {
    int error = 0;
    std::unique_ptr<zip_t, ArchiveClose> archive(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t detail;
        zip_error_init_with_code(&detail, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&detail));
        zip_error_fini(&detail);
        return text;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || count > kMaxEntries) return QStringLiteral("too many entries");

    // Every entry is checked before anything is written.
    struct Entry {
        QString name;
        bool folder;
        mode_t mode;
    };
    QList<Entry> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), zip_uint64_t(i), 0);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!isSafeZipEntryName(name)) return QStringLiteral("unsafe entry name \"") + name + u'"';
        const std::optional<mode_t> mode = unixMode(archive.get(), zip_uint64_t(i));
        const bool folderEntry = name.endsWith(u'/');
        if (mode && (*mode & S_IFMT) != 0) {
            if (S_ISLNK(*mode)) return QStringLiteral("link entry \"") + name + u'"';
            if (!(S_ISREG(*mode) && !folderEntry) && !(S_ISDIR(*mode) && folderEntry))
                return QStringLiteral("special entry \"") + name + u'"';
        }
        const bool executable = mode && (*mode & 0111);
        entries.append({name, folderEntry, mode_t(folderEntry || executable ? 0755 : 0644)});
    }

    if (!QDir().mkpath(folder)) return QStringLiteral("cannot create ") + folder;
    qint64 budget = kMaxExtractedBytes;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries.at(i);
        const QString path = folder + u'/' + entry.name;
        if (entry.folder) {
            if (!QDir().mkpath(path)) return QStringLiteral("cannot create ") + path;
            continue;
        }
        if (!QDir().mkpath(QFileInfo(path).path())) return QStringLiteral("cannot create ") + QFileInfo(path).path();
        QString why;
        if (!writeEntry(archive.get(), zip_uint64_t(i), path, entry.mode, budget, why)) return why;
    }
    return std::nullopt;
}

std::optional<QString> UpdateInstaller::findExtractedApp(const QString& folder) { return findIn(folder, 0); }

}  // namespace vantle
