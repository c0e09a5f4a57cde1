#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace vantle {

// The running program's checksum, hashed on a pool thread once per file
// identity: a check asks on every click, the file rarely changes. Main thread
// only; a request for the file whose hash is running joins that hash, so two
// requests close together read the program once.
class ProgramChecksum {
public:
    using Hasher = std::function<std::optional<QString>(const QString& path)>;
    using Done = std::function<void(const std::optional<QString>& sha)>;
    // Far past any build of the program, full debug information and all.
    static constexpr qint64 kMaxProgramBytes = qint64(1) << 30;

    static ProgramChecksum& shared();

    // `done` gets the lower-case hex checksum, none when the file cannot be
    // read; at once when it is known, else on the main thread once hashed.
    void request(const QString& path, Done done);
    // What reads a file's checksum: a regular file of at most
    // kMaxProgramBytes (tests count and stand in for it).
    void setHasher(Hasher hasher);
    Hasher hasher() const { return m_hasher; }

private:
    ProgramChecksum();

    // The file a checksum was computed of, as far as a stat tells it apart.
    struct FileIdentity {
        QString path;
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;

        bool operator==(const FileIdentity&) const = default;
    };
    struct Hashing {
        FileIdentity file;
        std::vector<Done> waiters;
    };

    static std::optional<FileIdentity> identityOf(const QString& path);

    Hasher m_hasher;
    std::optional<FileIdentity> m_hashedFile;
    std::optional<QString> m_hashed;
    std::shared_ptr<Hashing> m_hashing;
};

}  // namespace vantle
