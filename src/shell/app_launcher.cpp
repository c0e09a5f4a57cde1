/*
 * Reads a desktop entry and starts its program with the HUD variable added to a copy of this
 * process's environment, which itself stays unchanged.
 */
#include "shell/app_launcher.h"

#include "platform/application_starter.h"
#include "platform/desktop_entry.h"

namespace vantle {

void AppLauncher::launch(const QString& desktopEntryPath) {
    const auto entry = platform::DesktopEntry::read(desktopEntryPath);
    if (entry) platform::ApplicationStarter::start(*entry, hudEnvironment());
}

QProcessEnvironment AppLauncher::hudEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kHUDVariable, QStringLiteral("1"));
    return environment;
}

}  // namespace vantle
