#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace vantle {

// Starts an application with the performance HUD switched on through the
// environment variable MTL_HUD_ENABLED. An application is its desktop entry.
class AppLauncher {
public:
    AppLauncher() = delete;

    static inline const QString kHUDVariable = QStringLiteral("MTL_HUD_ENABLED");

    // Starts the entry's program with the arguments of its Exec line (never
    // through a shell), in its Path folder when it names one, with our own
    // environment plus MTL_HUD_ENABLED=1; the program is not waited for. An
    // unreadable entry, one that is no application or has no usable Exec line,
    // a program that is not found and a failed start all do nothing.
    static void launch(const QString& desktopEntryPath);

    // Our environment with MTL_HUD_ENABLED set to "1", whatever it was.
    static QProcessEnvironment hudEnvironment();
};

}  // namespace vantle
