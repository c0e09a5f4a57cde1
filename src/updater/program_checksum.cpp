/*
 * Answers requests for a file's checksum from one remembered result and hashes on the global
 * thread pool when the file's identity has changed. A request compares a fresh stat with the
 * remembered identity, then with the hash under way, and only then starts a new one. The worker
 * reads no members of the object; it posts its result to the main thread, which stores it and
 * calls the waiters, so the state needs no lock.
 */
#include "updater/program_checksum.h"

#include "platform/serial_queue.h"
#include "updater/file_checksum.h"

#include <QFile>
#include <QThreadPool>

#include <sys/stat.h>

namespace vantle {

ProgramChecksum& ProgramChecksum::shared() {
    // Never destroyed: a hash still running at exit reports to it.
    static ProgramChecksum* instance = new ProgramChecksum;
    return *instance;
}

ProgramChecksum::ProgramChecksum()
    : m_hasher([](const QString& path) {
          return sha256HexOfFile(path, kMaxProgramBytes, platform::UntrustedFile::Links::follow);
      }) {}

void ProgramChecksum::setHasher(Hasher hasher) { m_hasher = std::move(hasher); }

std::optional<ProgramChecksum::FileIdentity> ProgramChecksum::identityOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    // Whole nanoseconds: 2 s and 5 ns give 2'000'000'005.
    return FileIdentity{path, info.st_dev, info.st_ino, info.st_size,
                        qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

void ProgramChecksum::request(const QString& path, Done done) {
    const std::optional<FileIdentity> identity = identityOf(path);
    if (!identity) return done(std::nullopt);
    if (m_hashedFile == identity) return done(m_hashed);
    if (m_hashing && m_hashing->file == *identity) {
        m_hashing->waiters.push_back(std::move(done));
        return;
    }
    auto hashing = std::make_shared<Hashing>(Hashing{*identity, {}});
    hashing->waiters.push_back(std::move(done));
    // A hash of another identity may still be running; its tasks share ownership of it, so its
    // waiters are still answered.
    m_hashing = hashing;
    QThreadPool::globalInstance()->start([this, hashing, hasher = m_hasher] {
        const std::optional<QString> sha = hasher(hashing->file.path);
        platform::onMain([this, hashing, sha] {
            m_hashedFile = hashing->file;
            m_hashed = sha;
            // Cleared before the waiters run, so one that asks again cannot add to the list being
            // walked. A newer hash that took this place stays.
            if (m_hashing == hashing) m_hashing.reset();
            for (const Done& waiter : hashing->waiters) waiter(sha);
        });
    });
}

}  // namespace vantle
