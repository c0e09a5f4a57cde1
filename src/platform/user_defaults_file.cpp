/*
 * Reads the settings file with a time limit, moves an unusable one out of the way and turns values
 * back into text. read runs readNow on a separate thread; readNow checks the folder, then the kind
 * and size of the file, its owner and its JSON, and the first check that fails picks the state.
 * That state tells the caller whether to move the file or leave the path alone.
 */
#include "platform/user_defaults_file.h"

#include "platform/own_file.h"
#include "platform/system_error.h"
#include "platform/untrusted_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vantle::platform {

namespace {

using State = UserDefaultsFile::Contents::State;

UserDefaultsFile::Contents unusable(const QString& problem) { return {State::unusable, {}, problem}; }

UserDefaultsFile::Contents readNow(const QString& path) {
    using Error = UntrustedFile::Error;
    // Checked before the file is opened. The state is refused and not unusable, so the caller does
    // not try to move anything in such a folder.
    if (const OwnFile::Written folder = OwnFile::checkFolder(QFileInfo(path).absolutePath()); !folder)
        return {State::refused, {}, folder.problem};
    const UntrustedFile::Contents file = UntrustedFile::read(path, UserDefaultsFile::kMaxBytes);
    switch (file.error) {
    case Error::none: break;
    case Error::absent: {
        // A link with a missing target also reads as absent. lstat looks at the link itself, so
        // success means the name is taken, and the link is set aside like other unusable files.
        struct stat link {};
        if (::lstat(QFile::encodeName(path).constData(), &link) == 0)
            return unusable(QStringLiteral("is a link to nothing"));
        return {};
    }
    default: return unusable(file.problem(UserDefaultsFile::kMaxBytes));
    }
    // Left by another user while the folder was open to them: not the user's settings.
    struct stat owner {};
    if (::stat(QFile::encodeName(path).constData(), &owner) == 0 && owner.st_uid != ::geteuid())
        return unusable(QStringLiteral("belongs to another user (uid %1)").arg(owner.st_uid));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
    // Valid JSON with another top level, such as [1], is rejected too: only an object can hold
    // keys.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return unusable(QStringLiteral("is not valid JSON"));
    }
    return {State::read, document.object(), {}};
}

}  // namespace

UserDefaultsFile::Contents UserDefaultsFile::read(const QString& path) {
    // A stalled mount blocks even a non-blocking open, beyond the reach of
    // signals: the read runs on a thread of its own that may be left behind.
    auto task = std::make_shared<std::packaged_task<UserDefaultsFile::Contents()>>([path] { return readNow(path); });
    std::future<UserDefaultsFile::Contents> answer = task->get_future();
    // The thread shares ownership of the task, which has its own copy of path, so both outlive
    // this call if the wait gives up. Destroying a future from a packaged_task does not block,
    // unlike one from std::async.
    std::thread([task] { (*task)(); }).detach();
    if (answer.wait_for(std::chrono::milliseconds(kReadTimeoutMs)) == std::future_status::ready) return answer.get();
    return {State::notAnswering, {}, QStringLiteral("did not answer within %1 s").arg(kReadTimeoutMs / 1000)};
}

UserDefaultsFile::SetAside UserDefaultsFile::setAside(const QString& path) {
    const QByteArray from = QFile::encodeName(path);
    const QString stem = path + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    constexpr int kNames = 100;
    for (int n = 1; n <= kNames; ++n) {
        // Tries the plain stem, then stem-2 up to stem-100.
        const QString candidate = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        const QByteArray to = QFile::encodeName(candidate);
        // The kernel checks and moves in one step, so a file that takes the name at the last
        // moment is not replaced.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            return {candidate, {}};
        }
        if (errno == EEXIST) continue;
        if (errno == EINVAL || errno == ENOSYS) {
            // This file system cannot refuse to replace; look before moving instead.
            struct stat taken {};
            if (::lstat(to.constData(), &taken) == 0) continue;
            if (::rename(from.constData(), to.constData()) == 0) return {candidate, {}};
        }
        return {{}, systemError()};
    }
    return {{}, QStringLiteral("no free name beside it")};
}

QByteArray UserDefaultsFile::encode(const QJsonObject& values) {
    QByteArray bytes("{");
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QByteArray entry = QJsonDocument(QJsonObject{{it.key(), it.value()}}).toJson(QJsonDocument::Compact);
        bytes += it == values.begin() ? "\n    " : ",\n    ";
        // {"a":1} is 7 bytes long; the 5 from index 1 are "a":1, which become one line of the
        // file.
        bytes += entry.sliced(1, entry.size() - 2);  // without the braces
    }
    bytes += values.isEmpty() ? "}\n" : "\n}\n";
    return bytes;
}

}  // namespace vantle::platform
