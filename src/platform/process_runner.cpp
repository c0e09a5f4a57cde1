/*
 * Runs one tool to its end or its time limit and reports every outcome as a status, blocking the
 * caller meanwhile.
 */
#include "platform/process_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace vantle::platform {

ProcessResult ProcessRunner::run(const QString& absolutePath, const QStringList& arguments, int timeoutMs) {
    ProcessResult result;
    const QFileInfo tool(absolutePath);
    if (!QDir::isAbsolutePath(absolutePath) || !tool.exists()) {
        result.status = ProcessResult::Status::Missing;
        return result;
    }
    if (!tool.isExecutable() || tool.isDir()) {
        result.status = ProcessResult::Status::FailedToStart;
        return result;
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    process.setProcessEnvironment(environment);
    process.setProgram(absolutePath);
    process.setArguments(arguments);
    // A tool that asks for input meets the end of the file at once instead of waiting until the
    // time limit.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs)) {
        result.status = ProcessResult::Status::FailedToStart;
        return result;
    }
    // The limit applies to starting and to finishing separately: with 10000 ms a call can wait 10
    // s for each, plus 1 s after the kill.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Lets the killed process end and its last output arrive, so the partial text can be
        // returned; exitCode stays -1.
        process.waitForFinished(1000);
        result.status = ProcessResult::Status::TimedOut;
        result.standardOutput = process.readAllStandardOutput();
        result.standardError = process.readAllStandardError();
        return result;
    }
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    result.exitCode = process.exitCode();
    // A crashed process has no meaningful exit code, so the status has to be looked at first.
    result.status = process.exitStatus() == QProcess::CrashExit ? ProcessResult::Status::Crashed
                                                                : ProcessResult::Status::Finished;
    return result;
}

}  // namespace vantle::platform
