/*
 * Launches a program as a detached process, either from a desktop entry or from a bare path. The
 * entry route settles type, Exec line and program location before it builds the process, so a
 * refused entry starts nothing.
 */
#include "platform/application_starter.h"

#include "platform/desktop_entry.h"

#include <QProcess>
#include <QStandardPaths>

namespace vantle::platform {

bool ApplicationStarter::start(const DesktopEntry& entry, const QProcessEnvironment& environment) {
    if (entry.type() != u"Application") return false;
    const auto command = entry.commandLine();
    if (!command) return false;
    // A command line that exists has a non-empty first item, so constFirst is valid here.
    QString program = command->constFirst();
    if (!program.contains(u'/')) program = QStandardPaths::findExecutable(program);
    if (program.isEmpty()) return false;

    QProcess process;
    process.setProgram(program);
    process.setArguments(command->mid(1));
    process.setProcessEnvironment(environment);
    if (!entry.workingDirectory().isEmpty()) process.setWorkingDirectory(entry.workingDirectory());
    return process.startDetached();
}

bool ApplicationStarter::startProgram(const QString& path) {
    QProcess process;
    process.setProgram(path);
    return process.startDetached();
}

}  // namespace vantle::platform
