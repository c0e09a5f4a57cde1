/*
 * Switches the program's login entry on or off through AutostartEntry, and finds the real path of
 * the running program, which is what that entry is registered with.
 */
#include "updater/launch_at_login.h"

#include "platform/autostart_entry.h"
#include "settings/settings_keys.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vantle {

bool LaunchAtLogin::setLaunchAtLogin(bool enabled) {
    const bool done = enabled ? platform::AutostartEntry::registerProgram(programPath())
                              : platform::AutostartEntry::unregister();
    // Stored only after the entry has changed, so a failed attempt leaves the earlier choice as it
    // was.
    if (done) SettingsKeys::launchAtLogin.set(enabled);
    return done;
}

QString LaunchAtLogin::refusalText(const QString& programPath) {
    using Problem = platform::AutostartEntry::PathProblem;
    // Without a default case the compiler can warn when PathProblem gains a value that has no text
    // here.
    switch (platform::AutostartEntry::problemWith(programPath)) {
    case Problem::none: break;
    case Problem::relative: return QStringLiteral("Vantle cannot tell where it is installed.");
    case Problem::controlCharacter:
        return QStringLiteral(
            "Not available while Vantle's path holds a line break or another control character. "
            "Move Vantle where its path has none.");
    case Problem::percentSign:
        return QStringLiteral(
            "Not available while Vantle's path holds a \u201C%\u201D: desktops read it in "
            "different ways at login. Move Vantle where its path has none.");
    }
    return {};
}

bool LaunchAtLogin::isEnabled() { return platform::AutostartEntry::isRegistered(); }

QString LaunchAtLogin::programPath() {
    // The kernel's link does not depend on how the program was started. Its target no longer
    // resolves once the executable has been deleted, and then Qt's path is used.
    const QString real = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return real.isEmpty() ? QCoreApplication::applicationFilePath() : real;
}

}  // namespace vantle
