#include "updater/bundle_swap.h"

#include "updater/bundle_signature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vantle {
namespace {

int renameAt2(const QString& from, const QString& to, unsigned flags) {
    return int(::syscall(SYS_renameat2, AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                         QFile::encodeName(to).constData(), flags));
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool copyFile(const QString& from, const QString& to, mode_t mode) {
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           mode & 0755);
    bool ok = out >= 0;
    char buffer[64 * 1024];
    while (ok) {
        const ssize_t read = ::read(in, buffer, sizeof buffer);
        if (read < 0) ok = false;
        if (read <= 0) break;
        ok = ::write(out, buffer, size_t(read)) == read;
    }
    if (out >= 0) {
        ok = ok && ::fsync(out) == 0;
        ::close(out);
    }
    ::close(in);
    return ok;
}

void notify(const std::function<void(BundleSwap::Step)>& atStep, BundleSwap::Step step) {
    if (atStep) atStep(step);
}

}  // namespace

QString BundleSwap::besidePath(const QString& target) {
    const QFileInfo info(target);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".update");
}

bool BundleSwap::isAcceptableTarget(const QString& target, bool privileged) {
    const QString clean = QDir::cleanPath(target);
    if (clean != target || !QDir::isAbsolutePath(clean)) return false;
    if (privileged) return clean == QLatin1String("/opt/Vantle.app");
    return clean.endsWith(QLatin1String("/opt/Vantle.app"));
}

std::optional<QString> BundleSwap::copyTree(const QString& from, const QString& to) {
    struct stat info {};
    if (::lstat(QFile::encodeName(from).constData(), &info) != 0) return QStringLiteral("cannot read ") + from;
    if (S_ISLNK(info.st_mode)) return QStringLiteral("link in bundle: ") + from;
    if (S_ISREG(info.st_mode)) {
        if (!copyFile(from, to, info.st_mode))
            return QStringLiteral("cannot copy ") + from + QStringLiteral(": ") + systemError();
        return std::nullopt;
    }
    if (!S_ISDIR(info.st_mode)) return QStringLiteral("special file in bundle: ") + from;
    if (::mkdir(QFile::encodeName(to).constData(), 0755) != 0) return QStringLiteral("cannot create ") + to;
    const QStringList names = QDir(from).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (std::optional<QString> failure = copyTree(from + u'/' + name, to + u'/' + name)) return failure;
    }
    return std::nullopt;
}

std::optional<QString> BundleSwap::install(const QString& staged, const QString& target,
                                           const std::function<void(Step)>& atStep) {
    const QString beside = besidePath(target);
    // A run that was stopped may have left its copy, or the old bundle, here.
    QDir(beside).removeRecursively();
    if (QFileInfo::exists(beside)) return QStringLiteral("cannot clear ") + beside;
    if (!QDir().mkpath(QFileInfo(target).path())) return QStringLiteral("cannot create ") + QFileInfo(target).path();

    notify(atStep, Step::copying);
    if (std::optional<QString> failure = copyTree(staged, beside)) {
        QDir(beside).removeRecursively();
        return failure;
    }
    notify(atStep, Step::copied);
    if (std::optional<QString> failure = BundleSignature::verify(beside)) {
        QDir(beside).removeRecursively();
        return QStringLiteral("the copy failed its signature check: ") + *failure;
    }
    notify(atStep, Step::verified);

    const QFileInfo old(target);
    if (old.isSymLink()) return QStringLiteral("the installed bundle is a link: ") + target;
    const bool hadOld = old.exists();
    if (hadOld) {
        if (renameAt2(beside, target, RENAME_EXCHANGE) != 0)
            return QStringLiteral("cannot exchange the bundles: ") + systemError();
    } else if (renameAt2(beside, target, RENAME_NOREPLACE) != 0) {
        return QStringLiteral("cannot move the bundle into place: ") + systemError();
    }
    notify(atStep, Step::exchanged);

    // What is in place now must be what was verified; else the old one goes back.
    if (std::optional<QString> failure = BundleSignature::verify(target)) {
        if (hadOld) renameAt2(beside, target, RENAME_EXCHANGE);
        return QStringLiteral("the installed bundle failed its signature check: ") + *failure;
    }
    QDir(beside).removeRecursively();
    notify(atStep, Step::done);
    return std::nullopt;
}

}  // namespace vantle
