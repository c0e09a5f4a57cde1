// The installer's files: the update log, the result file, its folders.
#include "updater/update_installer.h"

#include "foundation/outside_text.h"
#include "platform/own_file.h"
#include "platform/paths.h"
#include "platform/private_runtime_folder.h"
#include "platform/untrusted_file.h"
#include "updater/update_checker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>

#include <sys/stat.h>

namespace vantle {
namespace {

QString stateFolder() { return platform::Paths::stateHome() + QStringLiteral("/kElvas"); }

constexpr int kPreviousResultDelayMs = 600;
// A status and a line: anything larger is not the helper's.
constexpr qint64 kResultMaxBytes = 64 * 1024;

}  // namespace

QString UpdateInstaller::updateLogPath() { return stateFolder() + QStringLiteral("/update.log"); }
QString UpdateInstaller::updateLogDisplayPath() { return platform::Paths::forDisplay(updateLogPath()); }
QString UpdateInstaller::updateResultPath() { return stateFolder() + QStringLiteral("/update-result.txt"); }
QString UpdateInstaller::stagingFolder() {
    return platform::Paths::cacheHome() + QStringLiteral("/kElvas/update-staging");
}

QString UpdateInstaller::downloadFolder() {
    // On disk, not in the runtime folder (memory on most desktops): a package
    // and what it expands to are far larger than a script.
    const QString folder = platform::Paths::cacheHome() + QStringLiteral("/kElvas/update-download");
    QDir().mkpath(QFileInfo(folder).path());
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) == 0 || errno == EEXIST) ::chmod(name.constData(), 0700);
    return folder;
}

QString UpdateInstaller::temporaryFolder() {
    // Inside our own 0700 runtime folder, so nobody else can place or swap a file there.
    const platform::PrivateRuntimeFolder runtime;
    const QString folder = runtime.path() + QStringLiteral("/update");
    const QByteArray name = QFile::encodeName(folder);
    if (runtime.isUsable() && (::mkdir(name.constData(), 0700) == 0 || errno == EEXIST))
        ::chmod(name.constData(), 0700);
    return folder;
}

void UpdateInstaller::appendUpdateLog(const QString& message) {
    QDir().mkpath(stateFolder());
    const QByteArray stamp = '[' + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + "] ";
    // Lines carry the manifest's names and tags and the helper's words: each
    // stamped as the update script stamps its own, and cut to a length a
    // person reads, however long a server or the helper made them.
    const QList<QStringView> lines = QStringView(message).split(u'\n');
    QByteArray entry;
    for (qsizetype i = 0; i < lines.size() && i < kMaxUpdateLogEntryLines; ++i)
        entry += stamp + OutsideText::cut(lines[i].toString(), kMaxUpdateLogLineChars, 1).toUtf8() + '\n';
    if (lines.size() > kMaxUpdateLogEntryLines) entry += stamp + "\xE2\x80\xA6\n";
    // One write with O_APPEND: lines from the app and the script never interleave.
    [[maybe_unused]] const platform::OwnFile::Written written = platform::OwnFile::append(updateLogPath(), entry, 0600);
}

std::optional<UpdateInstaller::Result> UpdateInstaller::parseResult(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const qsizetype bar = trimmed.indexOf(u'|');
    if (bar < 0) return Result{trimmed, QStringLiteral("The update helper did not finish successfully.")};
    // The message goes into an alert: cut to be read, however the file grew.
    return Result{trimmed.left(bar), OutsideText::cut(trimmed.mid(bar + 1))};
}

void UpdateInstaller::checkPreviousUpdateResult() {
    // In the user's folders: a FIFO or a device put there must not hold the start.
    const platform::UntrustedFile::Contents file = platform::UntrustedFile::read(updateResultPath(), kResultMaxBytes);
    if (file.error == platform::UntrustedFile::Error::absent) return;
    QFile::remove(updateResultPath());
    if (!file.ok()) return;
    const std::optional<Result> result = parseResult(QString::fromUtf8(file.bytes));
    if (!result || result->status == QLatin1String("ok")) return;
    QTimer::singleShot(kPreviousResultDelayMs, QCoreApplication::instance(),
                       [message = result->message] { UpdateChecker::showPreviousUpdateFailedAlert(message); });
}

}  // namespace vantle
