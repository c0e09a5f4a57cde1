#pragma once

#include "platform/descriptor.h"

#include <QString>

#include <sys/types.h>

namespace vantle {

// A staged bundle as the update helper takes it: its top folder held open,
// so that whatever later happens to the path it came by (in a folder another
// user could write, say), what is read is what was checked; and every folder
// and file in it, as opened, its owner's and writable by nobody else, so that
// nobody else can change it either while it is read.
class StagedTree {
public:
    StagedTree(const QString& path, uid_t owner);

    // Why the tree is refused, for the user; empty when it is not.
    const QString& problem() const { return m_problem; }
    // A path to the folder that was checked, whatever became of the one given.
    QString heldPath() const;

    static constexpr int kMaxDepth = 32;

private:
    platform::Descriptor m_fd;
    QString m_problem;
};

}  // namespace vantle
