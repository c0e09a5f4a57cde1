#pragma once

#include <QString>

#include <optional>

namespace vantle {

// The terminal companion, distributed on its own: its command word and the one
// line that installs it, for the user to paste into a terminal. Nothing here
// runs a process.
class CLIIntegration {
public:
    CLIIntegration() = delete;

    static QString commandName();
    // The line for the download host and archive checksum this build was
    // configured with; none when the build carries no valid checksum or host.
    static std::optional<QString> installCommand();
    // The line for a host (a name, optionally with a port) and the archive's
    // SHA-256 in hex. The archive is fetched over HTTPS only into a private
    // folder from mktemp and checked before anything from it runs. None when
    // either value could change the shell line.
    static std::optional<QString> installCommand(const QString& host, const QString& sha256);
};

}  // namespace vantle
