#include "updater/launch_at_login.h"

#include "platform/autostart_entry.h"
#include "platform/user_defaults.h"
#include "settings/settings_keys.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vantle {

bool LaunchAtLogin::setLaunchAtLogin(bool enabled) {
    const bool done = enabled ? platform::AutostartEntry::registerProgram(programPath())
                              : platform::AutostartEntry::unregister();
    if (done) platform::UserDefaults::shared().setBool(SettingsKeys::launchAtLogin, enabled);
    return done;
}

bool LaunchAtLogin::isEnabled() { return platform::AutostartEntry::isRegistered(); }

QString LaunchAtLogin::programPath() {
    const QString real = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return real.isEmpty() ? QCoreApplication::applicationFilePath() : real;
}

QString LaunchAtLogin::installLocationLabel() { return programPath(); }

}  // namespace vantle
