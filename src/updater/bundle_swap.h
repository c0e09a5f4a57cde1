#pragma once

#include <QString>

#include <sys/types.h>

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
// through pkexec. Only a staged tree of the user who asked, which nobody else
// can write, is copied; its path is held open first, so what is copied is
// what was checked (`StagedTree`).
class BundleSwap {
public:
    BundleSwap() = delete;

    enum class Step { copying, copied, verified, exchanged, done };

    // What a staged bundle must be to go in.
    struct Rules {
        uid_t owner = 0;         // the user who asked: the staged tree is theirs alone
        bool newerOnly = false;  // its version newer than the installed one's (read from the copy)
    };

    // None on success, else what failed, for the user. `atStep` is told each step as it is reached.
    static std::optional<QString> install(const QString& staged, const QString& target, const Rules& rules,
                                          const std::function<void(Step)>& atStep = {});
    // A "Vantle.app" in a folder named "opt"; with administrator rights only
    // the system's /opt/Vantle.app.
    static bool isAcceptableTarget(const QString& target, bool privileged);
    // The folder name beside the target that a run copies into.
    static QString besidePath(const QString& target);
};

}  // namespace vantle
