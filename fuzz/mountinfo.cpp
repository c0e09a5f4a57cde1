// /proc/self/mountinfo: the name of the volume that holds the home folder.
#include "platform/home_volume_reader.h"
#include "support/fuzz_input.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QTemporaryDir* emptyRoot = new QTemporaryDir;  // no label links to follow
    vantle::platform::HomeVolumeReader::volumeName(vantle::fuzz::view(data, size), QStringLiteral("/home/user"),
                                                   emptyRoot->path());
    return 0;
}
