#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vantle::platform {

struct ProcessResult {
    enum class Status { Finished, Missing, FailedToStart, TimedOut, Crashed };
    Status status = Status::Missing;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    bool succeeded() const { return status == Status::Finished && exitCode == 0; }
};

// Runs a program by absolute path with an argument list: never through a shell,
// with LC_ALL=C, both pipes drained and a time limit. A missing tool is a result.
class ProcessRunner {
public:
    static ProcessResult run(const QString& absolutePath, const QStringList& arguments, int timeoutMs = 10000);
};

}  // namespace vantle::platform
