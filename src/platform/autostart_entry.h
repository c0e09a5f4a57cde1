#pragma once

#include <QString>

#include <optional>

namespace vantle::platform {

// The program's login item: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/vantle.desktop, whose Exec line starts the given
// program. Main thread.
class AutostartEntry {
public:
    AutostartEntry() = delete;

    static QString filePath();
    // Registered while our entry is there and the desktop would start it.
    static bool isRegistered();
    // Writes the entry atomically, in place of a link there (never through
    // it); false when the path cannot be carried by an Exec line or the file
    // cannot be written.
    static bool registerProgram(const QString& programPath);
    // False when there was nothing to remove or it could not be removed.
    static bool unregister();

    // What keeps a program path out of an Exec line.
    enum class PathProblem { none, relative, controlCharacter, percentSign };
    static PathProblem problemWith(const QString& programPath);
    // The whole entry for a program, none for a path with a problem.
    static std::optional<QString> entryText(const QString& programPath);
    // The program as one quoted Exec argument, escaped for the quoting rules
    // and then as a desktop-entry string value.
    static QString quotedExecArgument(const QString& programPath);
};

}  // namespace vantle::platform
