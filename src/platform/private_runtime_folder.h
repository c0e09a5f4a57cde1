#pragma once

#include <QString>

namespace vantle::platform {

// Our own 0700 folder for the socket of the running program and the update's
// script: $XDG_RUNTIME_DIR/vantle, or, when there is no usable runtime
// folder, one in the user's cache folder (never in the shared temporary
// folder, where anyone could make it first). Whoever owns that folder could
// answer in our place, so a folder of another user, one others can write to,
// or anything but a folder, is refused.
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
