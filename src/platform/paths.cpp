/*
 * Builds folder paths from environment variables, with fallbacks under the home folder; it neither
 * creates the folders nor checks that they exist.
 */
#include "platform/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace vantle::platform {

namespace {

QString fromEnv(const char* name, const QString& fallbackUnderHome) {
    const QString value = qEnvironmentVariable(name);
    // The XDG rules ignore relative paths.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return value;
    // With HOME=/home/ann, an XDG_CONFIG_HOME that is unset, empty or "conf" gives
    // /home/ann/.config.
    return Paths::home() + fallbackUnderHome;
}

}  // namespace

QString Paths::home() {
    const QString value = qEnvironmentVariable("HOME");
    return value.isEmpty() ? QDir::homePath() : value;
}

QString Paths::configHome() { return fromEnv("XDG_CONFIG_HOME", "/.config"); }
QString Paths::dataHome() { return fromEnv("XDG_DATA_HOME", "/.local/share"); }
QString Paths::stateHome() { return fromEnv("XDG_STATE_HOME", "/.local/state"); }
QString Paths::cacheHome() { return fromEnv("XDG_CACHE_HOME", "/.cache"); }

QString Paths::logsFolder() { return stateHome() + QStringLiteral("/Vantle"); }
QString Paths::settingsFolder() { return configHome() + QStringLiteral("/Vantle"); }

QString Paths::forDisplay(const QString& path) {
    const QString homeFolder = home();
    // The added slash keeps neighbours apart: with home /home/ann, /home/ann/x becomes ~/x but
    // /home/anna/x stays whole, as does /home/ann itself.
    if (path.startsWith(homeFolder + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(homeFolder.size());
    return path;
}

}  // namespace vantle::platform
