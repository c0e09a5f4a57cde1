#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vantle {

// Puts a verified bundle in place of the installed one without ever leaving
// the user without a program: the new bundle is copied into a folder made
// fresh beside the old one, its copy verified, and the two exchanged in one
// step (renameat2 RENAME_EXCHANGE). After the exchange, what came out must be
// the folder that was checked before it, and what went in must verify; else
// they are exchanged back and nothing is removed. What an interrupted run
// left beside the target is removed by the next one; no removal follows a
// link. The update helper runs this, as the user or, for the system prefix,
// through pkexec.
class BundleSwap {
public:
    BundleSwap() = delete;

    enum class Step { copying, copied, verified, exchanged, done };

    // None on success, else what failed. `atStep` is told each step as it is reached.
    static std::optional<QString> install(const QString& staged, const QString& target,
                                          const std::function<void(Step)>& atStep = {});
    // A "Vantle.app" in a folder named "opt"; with administrator rights only
    // the system's /opt/Vantle.app.
    static bool isAcceptableTarget(const QString& target, bool privileged);
    // The folder name beside the target that a run copies into.
    static QString besidePath(const QString& target);
};

}  // namespace vantle
