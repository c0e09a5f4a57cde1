#pragma once

#include <QString>

namespace vantle::test {

// A small file system with no room left: a tmpfs mounted over a folder, then
// filled to its last byte. Needs root (or CAP_SYS_ADMIN); without it nothing
// is mounted and problem() says why.
class FullDisk {
public:
    // `folder` must exist; the mount covers it until the object goes.
    explicit FullDisk(const QString& folder);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    QString problem() const { return m_problem; }

    // Takes every byte left (a file of its own); false when something else failed.
    bool fill();
    // Gives the filling back, so writes fit again.
    void makeRoom();

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_problem;
};

}  // namespace vantle::test
