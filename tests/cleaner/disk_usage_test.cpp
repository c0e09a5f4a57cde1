#include "cleaner/disk_usage.h"

#include "platform/process_runner.h"
#include "support/cleaner_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vantle {
namespace {

using test::CleanerFixture;

qint64 duBytes(const QString& path) {
    const auto result = platform::ProcessRunner::run("/usr/bin/du", {"-sk", path});
    return result.succeeded() ? QString::fromUtf8(result.standardOutput).section(u'\t', 0, 0).toLongLong() * 1024 : -1;
}

TEST(DiskUsage, SumsAllocatedBlocksAsDuDoesWithoutFollowingLinks) {
    CleanerFixture f;
    const QString tree = f.root() + "/tree";
    CleanerFixture::fill(tree, 30, 5000);
    CleanerFixture::write(tree + "/big", QByteArray(300000, 'y'));
    // A hard link counts once; links to "/" and to the tree count as links.
    ASSERT_EQ(::link(QFile::encodeName(tree + "/big").constData(), QFile::encodeName(tree + "/sub0/big").constData()),
              0);
    CleanerFixture::link("/", tree + "/root");
    CleanerFixture::link(tree, tree + "/sub1/loop");
    const auto bytes = DiskUsage::allocatedBytes(tree, DiskUsage::kTimeLimit);
    ASSERT_TRUE(bytes.has_value());
    // du prints whole kibibytes, rounded up.
    EXPECT_EQ((*bytes + 1023) / 1024 * 1024, duBytes(tree));
    EXPECT_GT(*bytes, 300000 + 30 * 5000);
    EXPECT_LT(*bytes, 2 * (300000 + 30 * 5000) + 64 * 4096);

    // A single file, and a link on its own.
    const QString file = CleanerFixture::write(f.root() + "/one", QByteArray(10000, 'z'));
    EXPECT_EQ((DiskUsage::sizeOfItem(file) + 1023) / 1024 * 1024, duBytes(file));
    EXPECT_LT(DiskUsage::sizeOfItem(tree + "/root"), 4096 + 1);
}

TEST(DiskUsage, FallsBackToTheItemsOwnSizeWhenTheWalkCannotFinish) {
    CleanerFixture f;
    const QString tree = f.root() + "/tree";
    CleanerFixture::fill(tree, 600, 100);
    const qint64 own = DiskUsage::fileSizeAttribute(tree);
    EXPECT_GT(own, 0);
    // Out of time, or called off: the folder entry's own size, not a part sum.
    EXPECT_FALSE(DiskUsage::allocatedBytes(tree, std::chrono::milliseconds(-1)).has_value());
    EXPECT_EQ(DiskUsage::sizeOfItem(tree, std::chrono::milliseconds(-1)), own);
    const std::atomic<bool> cancelled{true};
    EXPECT_EQ(DiskUsage::sizeOfItem(tree, DiskUsage::kTimeLimit, &cancelled), own);
    EXPECT_EQ(DiskUsage::sizeOfItem(f.root() + "/missing"), 0);
}

}  // namespace
}  // namespace vantle
