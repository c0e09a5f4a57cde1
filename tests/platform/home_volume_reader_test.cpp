#include "platform/home_volume_reader.h"

#include "platform/proc_file.h"
#include "support/build_paths.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

TEST(HomeVolumeReader, NamesTheVolumeHoldingAFolder) {
    struct Case {
        const char* machine;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"intel-laptop", "/home/ana/Documents", "My Data"},  // /home beats /; label has \x20
        {"intel-laptop", "/home", "My Data"},
        {"intel-laptop", "/home/ana/USB Stick/photos", "USB Stick"},  // \040 in the mount point, no label
        {"intel-laptop", "/home/ana/USB Sticker", "My Data"},         // a string prefix is no path prefix
        {"intel-laptop", "/mnt/backup/2024", "Backup"},               // the later of two mounts on one point
        {"intel-laptop", "/tmp/build", "tmp"},                        // source "tmpfs" is no device
        {"intel-laptop", "/srv/data", ""},                            // unlabelled root mount
        {"minimal-vm", "/home/ubuntu", "cloudimg-rootfs"},            // labelled root mount
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " " + c.folder);
        const QString root = test::linuxFixturesDir() + "/" + c.machine;
        ProcFile mountinfo(root + "/proc/self/mountinfo");
        const std::string_view text = mountinfo.read();
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(HomeVolumeReader::volumeName(text, c.folder, root), QString::fromUtf8(c.name));
    }
}

TEST(HomeVolumeReader, NoMountsNoName) {
    EXPECT_EQ(HomeVolumeReader::volumeName("", "/home/ana", test::linuxFixturesDir() + "/intel-laptop"), QString());
    EXPECT_EQ(HomeVolumeReader::volumeName("garbage without fields\n", "/home/ana",
                                           test::linuxFixturesDir() + "/intel-laptop"),
              QString());
}

TEST(HomeVolumeReader, AFolderThatDoesNotExistHasNoSpace) {
    HomeVolumeReader reader;
    EXPECT_FALSE(reader.read(QDir::tempPath() + "/vantle-no-such-folder-8c1f").has_value());
}

}  // namespace
}  // namespace vantle::platform
