#pragma once

#include "platform/proc_file.h"

#include <QString>

#include <memory>

namespace vantle::platform {

// The files of a reader that reads as many as the machine has devices
// (thermal zones, sensors, zram devices, disks): between reads at most
// `kKeptOpen` of them hold a descriptor and the others are opened for each
// read, so a machine with thousands of devices cannot take every descriptor.
// A file that closes (its device gone) leaves its place to the next one that
// opens.
class ProcFileGroup {
public:
    static constexpr size_t kKeptOpen = 32;

    ProcFileGroup();
    // A file of the group; it may outlive the group.
    ProcFile file(QString path) const;

private:
    std::shared_ptr<ProcFile::OpenPlaces> m_places;
};

}  // namespace vantle::platform
