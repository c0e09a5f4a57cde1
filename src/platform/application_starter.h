#pragma once

#include <QProcessEnvironment>

namespace vantle::platform {

class DesktopEntry;

// Starts programs the way a menu does, never through a shell.
class ApplicationStarter {
public:
    ApplicationStarter() = delete;

    // The entry's program (looked up on PATH when it has no "/") with the
    // arguments of its Exec line, in its Path folder when it names one, with
    // `environment`; not waited for. False when the entry is no application,
    // has no usable Exec line, its program is not found or the start failed.
    static bool start(const DesktopEntry& entry, const QProcessEnvironment& environment);
    // A program file with no arguments, in our environment.
    static bool startProgram(const QString& path);
};

}  // namespace vantle::platform
