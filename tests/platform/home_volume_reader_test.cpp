#include "platform/home_volume_reader.h"

#include "platform/proc_file.h"
#include "support/build_paths.h"

#include <QDir>
#include <QProcess>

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

// df's figures, which users compare ours with: root's reserved blocks are
// neither used nor available, and the percent is of what a user may fill,
// rounded up. Counted as total − available, a disk with its 5 % reserve
// showed that much more used; this one (a quota's reserve) 191 GB for 23.
TEST(HomeVolumeReader, UsedAvailableAndPercentAsDfGivesThem) {
    constexpr std::uint64_t GiB = 1ULL << 30;
    const struct {
        const char* name;
        VolumeSpace space;
        std::uint64_t used;
        int percent;
    } cases[] = {
        {"this machine's root",
         {66053021ULL * 4096, 60316714ULL * 4096, 19347990ULL * 4096, {}},
         5736307ULL * 4096,
         23},
        {"ext4's 5 % reserve", {100 * GiB, 40 * GiB, 35 * GiB, {}}, 60 * GiB, 64},  // 60 / 95, up
        {"a whole percent stays", {100 * GiB, 75 * GiB, 75 * GiB, {}}, 25 * GiB, 25},
        {"a byte used is a percent", {100 * GiB, 100 * GiB - 1, 100 * GiB - 1, {}}, 1, 1},
        {"the user's part full, root's not", {100 * GiB, 5 * GiB, 0, {}}, 95 * GiB, 100},
        {"empty", {100 * GiB, 100 * GiB, 100 * GiB, {}}, 0, 0},
        {"a volume of nothing", {0, 0, 0, {}}, 0, 0},
        {"more free than there is", {GiB, 2 * GiB, GiB, {}}, 0, 0},
        {"an exabyte", {1ULL << 60, 1ULL << 59, 1ULL << 58, {}}, 1ULL << 59, 67},  // 2/3, up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.space.usedBytes(), c.used);
        EXPECT_EQ(c.space.usedPercent(), c.percent);
    }
}

// The home volume as df reads it at the same moment; others write meanwhile, a little.
TEST(HomeVolumeReader, TheHomeVolumeReadsAsDfReadsIt) {
    QProcess df;
    df.start(QStringLiteral("df"), {"-B1", "--output=used,avail,pcent", QDir::homePath()});
    const auto volume = HomeVolumeReader().read(QDir::homePath());
    ASSERT_TRUE(df.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(df.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    const QStringList figures = lines[1].simplified().split(u' ');
    ASSERT_EQ(figures.size(), 3) << lines[1].toStdString();
    ASSERT_TRUE(volume);
    constexpr double kSlack = 256.0 * 1024 * 1024;
    EXPECT_NEAR(double(volume->usedBytes()), figures[0].toDouble(), kSlack);
    EXPECT_NEAR(double(volume->availableBytes), figures[1].toDouble(), kSlack);
    EXPECT_NEAR(volume->usedPercent(), figures[2].chopped(1).toInt(), 1);
}

}  // namespace
}  // namespace vantle::platform
