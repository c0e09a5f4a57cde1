#include "updater/update_installer.h"

#include "support/fifo_guard.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::modeOf;

// A FIFO another program (or user) put at the log's place once held the
// whole program when Install was clicked: opened for writing, it waited for
// a reader for good.
TEST(UpdateLog, AFifoAtItsPlaceIsReplacedNeverWaitedOn) {
    const QString log = UpdateInstaller::updateLogPath();
    QFile::remove(log);
    ASSERT_TRUE(test::makeFifo(log));
    EXPECT_TRUE(test::finishesWithoutWaitingOn(
        log, [] { UpdateInstaller::appendUpdateLog(QStringLiteral("Update requested for v2.0.0")); }, 2000));
    EXPECT_TRUE(QFileInfo(log).isFile());
    EXPECT_TRUE(test::readFile(log).endsWith("] Update requested for v2.0.0\n"));
}

TEST(UpdateLog, ItAndItsFolderAreTheUsersAloneUnderAnyUmask) {
    const QString log = UpdateInstaller::updateLogPath();
    const QString folder = QFileInfo(log).absolutePath();
    QFile::remove(log);
    QDir(folder).removeRecursively();
    const mode_t before = ::umask(0);
    UpdateInstaller::appendUpdateLog(QStringLiteral("Update requested for v2.0.0"));
    ::umask(before);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(log), 0600u);

    // One left open to others by an older version is not written to.
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    const QByteArray written = test::readFile(log);
    UpdateInstaller::appendUpdateLog(QStringLiteral("Update requested for v2.0.1"));
    EXPECT_EQ(test::readFile(log), written);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

}  // namespace
}  // namespace vantle
