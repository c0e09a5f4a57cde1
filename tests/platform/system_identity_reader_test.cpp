/*
 * Checks how the distribution's name is put together from os-release text, and that the reader
 * finds that text and the machine's model under whatever root directory it is given.
 */
#include "platform/system_identity_reader.h"
#include "support/build_paths.h"

#include <QTemporaryDir>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

// A PRETTY_NAME that isn't empty wins, even after NAME; otherwise NAME and VERSION are joined by a
// space, so Void and rolling give "Void rolling". Quotes are removed and backslash escapes undone.
// Text without a usable key gives an empty string.
TEST(SystemIdentityReader, OsReleaseNamesTheDistribution) {
    const struct {
        QByteArray text;
        QString expected;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"# comment\nNAME=Fedora\nVERSION='39 (Workstation Edition)'\n", "Fedora 39 (Workstation Edition)"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\$HOME\"", "Say \"hi\" $HOME"},
        {"NAME=Arch\n", "Arch"},
        {"PRETTY_NAME=\"\"\nNAME=Void\nVERSION=rolling", "Void rolling"},
        {"garbage without equals\n=x\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemIdentityReader::osVersionFrom(c.text), c.expected) << c.text.toStdString();
}

TEST(SystemIdentityReader, ReadsTheFixtureAndFallsBackToUsrLib) {
    const auto laptop = SystemIdentityReader::read(test::fixturesDir() + "/linux/intel-laptop");
    EXPECT_EQ(laptop.machineModel, "Inspiron 14 5420");
    EXPECT_EQ(laptop.osVersion, "Debian GNU/Linux 12 (bookworm)");

    // This root holds nothing but usr/lib/os-release, so the version must come from there and the
    // model stays empty.
    QTemporaryDir root;
    QDir().mkpath(root.path() + "/usr/lib");
    QFile file(root.path() + "/usr/lib/os-release");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PRETTY_NAME=Alpine\n");
    // Closing flushes the buffered text, which the reader would otherwise not find in the file.
    file.close();
    const auto bare = SystemIdentityReader::read(root.path());
    EXPECT_EQ(bare.machineModel, "");
    EXPECT_EQ(bare.osVersion, "Alpine");
}

}  // namespace
}  // namespace vantle::platform
