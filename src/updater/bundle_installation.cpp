/*
 * Puts a new bundle in the place of the installed program. installStagedApp() checks the
 * destination and the bundle, copies the bundle to the staging folder and checks that copy again.
 * It then runs the helper through the privilege command and waits, or starts a detached script
 * that waits for this process to quit. installed() comes after a successful hand-over and asks the
 * presenter to quit, which the script depends on. One mutex guards the two replaceable commands,
 * since the install runs on a pool thread.
 */
#include "updater/bundle_installation.h"

#include "foundation/outside_text.h"
#include "platform/own_file.h"
#include "platform/process_runner.h"
#include "updater/signed_bundle_copy.h"
#include "updater/tree_removal.h"
#include "updater/launch_at_login.h"
#include "updater/update_checker.h"
#include "updater/update_installer.h"
#include "updater/update_presenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include <unistd.h>

namespace vantle {
namespace {

// 600,000 ms. The time covers pkexec's password prompt as well as the helper's own work.
constexpr int kAdminTimeoutMs = 10 * 60 * 1000;

QMutex& runnerLock() {
    static QMutex lock;
    return lock;
}

QStringList& runnerSlot() {
    static QStringList command{QStringLiteral("/usr/bin/pkexec")};
    return command;
}

// Hands out a copy, so the lock is not held during the minutes the command may take.
QStringList privilegeRunner() {
    QMutexLocker locker(&runnerLock());
    return runnerSlot();
}

BundleInstallation::ScriptStarter& starterSlot() {
    static BundleInstallation::ScriptStarter starter;
    return starter;
}

bool startScript(const QStringList& arguments) {
    QMutexLocker locker(&runnerLock());
    // Copied under the lock and called without it: the mutex is not recursive, so a starter that
    // calls setScriptStarter() would otherwise deadlock.
    const BundleInstallation::ScriptStarter starter = starterSlot();
    locker.unlock();
    if (starter) return starter(arguments);
    return QProcess::startDetached(QStringLiteral("/bin/bash"), arguments);
}

// Why the helper refused, in its own words; empty when it gave none (pkexec
// refused, say).
QString helperReason(const QByteArray& standardError) {
    const QString prefix = QStringLiteral("vantle-update-helper: ");
    const QStringList lines = QString::fromUtf8(standardError).split(u'\n', Qt::SkipEmptyParts);
    // Searches from the end, so the helper's last message wins. Lines without the prefix, such as
    // pkexec's own, are skipped: "vantle-update-helper: disk full" yields "disk full".
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (line->startsWith(prefix)) return OutsideText::cut(line->mid(prefix.size()), OutsideText::kMaxChars, 1);
    return {};
}

}  // namespace

void BundleInstallation::setPrivilegeRunner(const QStringList& command) {
    QMutexLocker locker(&runnerLock());
    runnerSlot() = command;
}

void BundleInstallation::setScriptStarter(ScriptStarter starter) {
    QMutexLocker locker(&runnerLock());
    starterSlot() = std::move(starter);
}

QString BundleInstallation::refusedDestinationText() {
    return QStringLiteral("Refusing to install outside /opt or ~/.local/opt.");
}

QString BundleInstallation::helperPath(const QString& bundle) {
    return bundle + QStringLiteral("/Contents/MacOS/vantle-update-helper");
}

void BundleInstallation::writeResult(const QString& status, const QString& message) {
    // Without its folder no result is written, and the caller is not told.
    if (!platform::OwnFile::makeFolder(QFileInfo(UpdateInstaller::updateResultPath()).path(), 0700)) return;
    const QByteArray line = (status + u'|' + message + u'\n').toUtf8();
    // Read at the next start only; a result that cannot be written leaves the one before whole.
    static_cast<void>(platform::OwnFile::write(UpdateInstaller::updateResultPath(), line, 0600));
}

// The script reads its six arguments by position, in the order installStagedApp() lists them. It
// polls the process id up to 2400 times, 0.25 s apart, which makes 10 minutes, and touches the
// target only once that process is gone. The helper's error output goes to the log and its
// standard output is dropped. log_lines returns 0, so with pipefail the pipeline fails exactly
// when the helper does. The new program starts under setsid, in a session of its own, so it
// outlives the script.
QString BundleInstallation::applyScript() {
    // Values come as arguments, never pasted into the text; only our own constant is.
    QString script = QStringLiteral(R"script(#!/bin/bash
set -uo pipefail
# What it makes is the user's alone, whatever umask the program had.
umask 077
# Lengths below count characters, not bytes.
LC_ALL=C.UTF-8
STAGED="$1"; TARGET="$2"; PID="$3"; LOG="$4"; RESULT="$5"; HELPER="$6"
MAX_LINE=@MAX_LINE@
mkdir -p "$(dirname "$LOG")" "$(dirname "$RESULT")"
write_result() { printf '%s|%s\n' "$1" "$2" > "$RESULT"; }
# A line of the log as the program writes its own: stamped (UTC, no process
# per line), one line of at most MAX_LINE characters, one write; one that
# cannot be written stops nothing.
log_line() {
  local text="${1//$'\n'/ }"
  if [ "${#text}" -gt "$MAX_LINE" ]; then text="${text:0:$((MAX_LINE - 1))}…"; fi
  TZ=UTC0 printf '[%(%Y-%m-%dT%H:%M:%SZ)T] %s\n' -1 "$text" >> "$LOG" || true
}
log_lines() {
  local line
  while IFS= read -r line || [ -n "$line" ]; do log_line "$line"; done
  return 0
}
trap 'code=$?; if [ ! -s "$RESULT" ]; then write_result fail "Update helper exited with code $code. See $LOG"; fi' EXIT
write_result pending "Update in progress…"
log_line "apply-update pid=$PID dest=$TARGET"
case "$TARGET" in
  */opt/Vantle.app) ;;
  *) write_result fail "Refusing unexpected install path"; exit 1 ;;
esac
test -d "$STAGED" || { write_result fail "Staged app missing"; exit 1; }
test -x "$STAGED/Contents/MacOS/Vantle" || { write_result fail "Staged binary missing"; exit 1; }
polls=0
while kill -0 "$PID" 2>/dev/null; do
  if [ "$polls" -ge 2400 ]; then write_result fail "Vantle did not quit within 10 minutes; nothing was changed"; exit 1; fi
  sleep 0.25
  polls=$((polls + 1))
done
if ! "$HELPER" "$STAGED" "$TARGET" 2>&1 >/dev/null | log_lines; then
  write_result fail "Could not put the update in place; the installed Vantle was kept. See $LOG"
  exit 1
fi
log_line "apply-update done"
write_result ok ""
setsid "$TARGET/Contents/MacOS/Vantle" </dev/null >/dev/null 2>&1 &
)script");
    // The raw string cannot take a value, so the marker is filled in here; its spelling must match
    // the MAX_LINE line of the script.
    return script.replace(QStringLiteral("@MAX_LINE@"), QString::number(UpdateInstaller::kMaxUpdateLogLineChars));
}

// A set failure means that the update did not go through, and its text is meant for the user. The
// order matters: nothing is copied before the destination and the source have passed, and nothing
// is handed over before the copy has.
BundleInstallation::Outcome BundleInstallation::installStagedApp(const QString& bundle, const QString& destination) {
    if (!UpdateInstaller::isAllowedInstallDestination(destination)) return {refusedDestinationText(), false};
    if (std::optional<QString> failure = UpdateInstaller::verifyStagedApp(bundle)) return {failure, false};

    const QString staged = UpdateInstaller::stagingFolder() + QStringLiteral("/Vantle.app");
    // The helper installs only a tree nobody else could have changed.
    if (const platform::OwnFile::Written folder = platform::OwnFile::makeFolder(UpdateInstaller::stagingFolder(), 0700);
        !folder)
        return {QStringLiteral("Could not stage the update: ") + folder.problem + u'.', false};
    // Clears what an earlier attempt left, so that no old file mixes with the new copy.
    TreeRemoval::remove(staged);
    // An empty text is still a failure, only one without a reason; nullopt alone means success.
    if (std::optional<QString> failure = SignedBundleCopy::copy(bundle, staged))
        return {failure->isEmpty() ? QStringLiteral("Could not stage the update package.") : *failure, false};
    // The copy is what gets installed, so it has to pass by itself: the source may have changed
    // since its check, or the copy may be incomplete.
    if (std::optional<QString> failure = UpdateInstaller::verifyStagedApp(staged)) {
        TreeRemoval::remove(staged);
        return {failure, false};
    }

    const QString page = UpdateChecker::productPageText();
    if (UpdateInstaller::isSystemApplicationsPath(destination)) {
        const QString target = UpdateInstaller::systemInstallDestination();
        // The target comes from systemInstallDestination(), not from the argument checked at the
        // top, so it needs its own check.
        if (!UpdateInstaller::isAllowedInstallDestination(target))
            return {QStringLiteral("Refusing admin install to unexpected path ") + target + u'.', false};
        // The helper of the installed system bundle: root's, not one from the download.
        QStringList command = privilegeRunner();
        // The list becomes runner, helper, staged copy, target, and takeFirst() splits off the
        // program. With an empty runner the helper's path moves to the front and is run directly.
        command << helperPath(target) << staged << target;
        const QString program = command.takeFirst();
        const platform::ProcessResult result = platform::ProcessRunner::run(program, command, kAdminTimeoutMs);
        if (result.status == platform::ProcessResult::Status::Missing ||
            result.status == platform::ProcessResult::Status::FailedToStart) {
            return {QStringLiteral("Could not request administrator access to update /opt."), false};
        }
        if (!result.succeeded()) {
            // The log gets the whole error output; the user sees only the reason the helper gave,
            // if there is one.
            UpdateInstaller::appendUpdateLog(QStringLiteral("Admin install failed (status ") +
                                             QString::number(result.exitCode) + QStringLiteral("): ") +
                                             QString::fromUtf8(result.standardError).trimmed());
            if (const QString reason = helperReason(result.standardError); !reason.isEmpty()) {
                return {QStringLiteral("Could not replace Vantle in /opt: ") + reason +
                            QStringLiteral(". The installed Vantle was kept. Download the App ZIP from ") + page + u'.',
                        false};
            }
            return {QStringLiteral("Could not replace Vantle in /opt (admin install failed or signature check failed). "
                                   "Download the App ZIP from ") +
                        page + u'.',
                    false};
        }
        // True tells installed() to start the new program itself, as no script does it on this
        // path.
        return {std::nullopt, true};
    }

    const QString script = UpdateInstaller::temporaryFolder() + QStringLiteral("/kelvas-apply-update.sh");
    if (!platform::OwnFile::write(script, applyScript().toUtf8(), 0700))
        return {QStringLiteral("Could not prepare the update helper script."), false};
    // The order is that of $1 to $6 in applyScript(). cleanPath() matters because the script
    // compares the end of the target: "/home/u/.local/opt/Vantle.app/" with its last slash would
    // be refused. The helper comes from the staged copy here, since it runs with no more than the
    // user's own rights.
    const QStringList arguments{script,
                                staged,
                                QDir::cleanPath(destination),
                                QString::number(::getpid()),
                                UpdateInstaller::updateLogPath(),
                                UpdateInstaller::updateResultPath(),
                                helperPath(staged)};
    if (!startScript(arguments)) return {QStringLiteral("Could not launch the update helper."), false};
    // Success here means only that the script has started; how the update went is known later,
    // from the result file.
    return {std::nullopt, false};
}

void BundleInstallation::installed(const QString& version, bool installedNow, const QString& destination) {
    UpdatePresenter* presenter = UpdateChecker::presenter();
    const UpdateAlert alert{
        UpdateAlert::Style::informational,
        QStringLiteral("Update Installed"),
        QStringLiteral("Vantle will restart now to finish applying ") + UpdateChecker::prettyVersion(version) + u'.',
        {}};
    // Captures by value, because the alert may call it after installed() has returned.
    auto finish = [installedNow, destination] {
        if (LaunchAtLogin::isEnabled()) LaunchAtLogin::setLaunchAtLogin(true);
        // On the script path the new bundle is not in place yet, and the script starts it after
        // the swap.
        if (installedNow) QProcess::startDetached(destination + QStringLiteral("/Contents/MacOS/Vantle"), {});
        // Asked for again, as the presenter may have changed while the alert was open.
        if (UpdatePresenter* shown = UpdateChecker::presenter()) shown->quitForUpdate();
    };
    if (!presenter) return finish();
    // The button's number is ignored: whichever answer closes the alert, the update goes on.
    presenter->showAlert(alert, [finish](int) { finish(); });
}

}  // namespace vantle
