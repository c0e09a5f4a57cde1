#include "shell/app_launcher.h"

#include "platform/desktop_entry.h"

#include <QProcess>
#include <QStandardPaths>

namespace vantle {

void AppLauncher::launch(const QString& desktopEntryPath) {
    const auto entry = platform::DesktopEntry::read(desktopEntryPath);
    if (!entry || entry->type() != u"Application") return;
    const auto command = entry->commandLine();
    if (!command) return;
    QString program = command->constFirst();
    if (!program.contains(u'/')) program = QStandardPaths::findExecutable(program);
    if (program.isEmpty()) return;

    QProcess process;
    process.setProgram(program);
    process.setArguments(command->mid(1));
    process.setProcessEnvironment(hudEnvironment());
    if (!entry->workingDirectory().isEmpty()) process.setWorkingDirectory(entry->workingDirectory());
    process.startDetached();
}

QProcessEnvironment AppLauncher::hudEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kHUDVariable, QStringLiteral("1"));
    return environment;
}

}  // namespace vantle
