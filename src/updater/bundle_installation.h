#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vantle {

// Installs a verified bundle: copies it to the staging folder, checks the
// copy, then hands it to the update helper. For the system prefix the helper
// runs at once with administrator rights (pkexec); otherwise a script in the
// private temporary folder waits for this program to quit (for a limited
// time), runs the helper, leaves the result file and starts the new program.
class BundleInstallation {
public:
    BundleInstallation() = delete;

    struct Outcome {
        std::optional<QString> failure;
        bool installedNow = false;
    };
    // On a pool thread; blocks while the administrator's helper runs.
    static Outcome installStagedApp(const QString& bundle, const QString& destination);
    // Main thread, after a successful hand-over: "Update Installed", the login
    // item again, then the program quits (and starts the new one when it is in place).
    static void installed(const QString& version, bool installedNow, const QString& destination);

    static QString refusedDestinationText();
    // One line, status "|" message, replacing the result file.
    static void writeResult(const QString& status, const QString& message);
    // The user-level script's text; it takes its values as arguments.
    static QString applyScript();
    static QString helperPath(const QString& bundle);
    // Tests: the command that gains administrator rights (default "pkexec"; empty runs the helper directly),
    // and what starts the user-level script with its arguments (default: detached /bin/bash; none restores it).
    static void setPrivilegeRunner(const QStringList& command);
    using ScriptStarter = std::function<bool(const QStringList& arguments)>;
    static void setScriptStarter(ScriptStarter starter);
};

}  // namespace vantle
