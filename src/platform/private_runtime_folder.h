#pragma once

#include <QString>

namespace vantle::platform {

// Our own 0700 folder for the lock and socket of the running program:
// $XDG_RUNTIME_DIR/vantle, or vantle-<uid> in the shared temporary folder when
// there is no runtime folder. Whoever owns that folder could hold our lock or
// answer in our place, so a folder of another user, or anything but a plain
// folder, is refused.
class PrivateRuntimeFolder {
public:
    // Creates the folder when it is missing.
    PrivateRuntimeFolder();

    bool isUsable() const { return m_problem.isEmpty(); }
    const QString& path() const { return m_path; }
    // Why it cannot be used, for the user; empty when it can.
    const QString& problem() const { return m_problem; }

private:
    QString m_path;
    QString m_problem;
};

}  // namespace vantle::platform
