/*
 * Checks the shell command that CLIIntegration builds for installing the command-line tool, first
 * as text and then by running it. The plain tests compare its steps and pass in hosts and
 * checksums that must yield no command at all. The CLIInstallRun tests give the command to bash
 * while a loopback HTTPS server plays the download host: SetUp packs an archive and takes its
 * checksum, each test sets a server handler before it calls run, and the outcome is read from the
 * exit code, the requests, the marker file and the folders left behind.
 */
#include "tools/cli_integration.h"

#include "support/event_loop.h"
#include "support/loopback_https.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantle {
namespace {

const QString kSha(64, u'a');

TEST(CLIIntegration, CommandName) { EXPECT_EQ(CLIIntegration::commandName(), "kelvas"); }

TEST(CLIIntegration, StepsInOrderInAPrivateFolderWithTheChecksumBeforeUnpacking) {
    // The checksum goes in as 64 capital letters and is expected back as kSha, so this also pins
    // that it is lower-cased.
    const auto command = CLIIntegration::installCommand("downloads.example.org", QString(64, u'A'));
    ASSERT_TRUE(command);
    // Joined by &&, a step runs only when the one before it succeeded, so a failed checksum keeps
    // tar and bash from starting.
    const QStringList steps = command->split(" && ");
    const QStringList expected{
        R"x(kelvas_tmp="$(mktemp -d)")x",
        R"x(curl -fsSL --proto '=https' --tlsv1.2 https://downloads.example.org/Vantle-CLI.tar.gz -o "$kelvas_tmp/kelvas-cli.tar.gz")x",
        R"x(echo ")x" + kSha + R"x(  $kelvas_tmp/kelvas-cli.tar.gz" | sha256sum -c --quiet -)x",
        R"x(mkdir -p "$kelvas_tmp/kelvas-cli")x",
        R"x(tar xzf "$kelvas_tmp/kelvas-cli.tar.gz" -C "$kelvas_tmp/kelvas-cli")x",
        R"x(bash "$kelvas_tmp/kelvas-cli/install-cli.sh")x",
    };
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(command->contains("/tmp/"));
}

// Both values are pasted into a line that a shell parses, so a bad one gives an empty optional,
// not a quoted or trimmed command. The checksum must be exactly 64 hex digits: 63, 65 and a final
// g are each refused.
TEST(CLIIntegration, NoCommandForValuesTheShellWouldRead) {
    const struct {
        const char* host;
        QString sha;
    } cases[] = {
        {"vantle.github.io; rm -rf ~", kSha},
        {"vantle.github.io/$(id)", kSha},
        {"`id`.example.org", kSha},
        {"host name", kSha},
        {"-oProxyCommand", kSha},
        {"example.org.", kSha},
        {"", kSha},
        {"example.org:", kSha},
        {"http://example.org", kSha},
        {"example.org", ""},
        {"example.org", QString(63, u'a')},
        {"example.org", QString(65, u'a')},
        {"example.org", QString(63, u'a') + "g"},
        {"example.org", QString(63, u'a') + "\""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(CLIIntegration::installCommand(QString::fromUtf8(c.host), c.sha))
            << c.host << " " << c.sha.toStdString();
    }
    // A port and a host of one letter are fine; the run tests depend on the first, as their host
    // is localhost with a port.
    EXPECT_TRUE(CLIIntegration::installCommand("127.0.0.1:8443", kSha));
    EXPECT_TRUE(CLIIntegration::installCommand("a", kSha));
}

// The command run by bash against a loopback server, as a user's terminal would.
class CLIInstallRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        marker = work.filePath("installed");
        // The archive holds the installer, which records where it ran from.
        QDir().mkpath(work.filePath("pack"));
        QFile script(work.filePath("pack/install-cli.sh"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script expands MARKER when it runs, from the environment that run sets; $0 is the
        // path bash was given, so its dirname is the unpacked folder.
        script.write("dirname \"$0\" > \"$MARKER\"\n");
        script.close();
        QProcess tar;
        // With -C the entry is stored as plain install-cli.sh, so it unpacks to the very path that
        // the command's last step starts.
        tar.start("/usr/bin/tar",
                  {"czf", work.filePath("archive.tar.gz"), "-C", work.filePath("pack"), "install-cli.sh"});
        ASSERT_TRUE(tar.waitForFinished());
        ASSERT_EQ(tar.exitCode(), 0);
        QFile archiveFile(work.filePath("archive.tar.gz"));
        ASSERT_TRUE(archiveFile.open(QIODevice::ReadOnly));
        archive = archiveFile.readAll();
        sha256 = QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());

        QFile ca(work.filePath("ca.pem"));
        ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
        ca.write(https.authority.certificate().toPem());
        ca.close();
        // mktemp follows TMPDIR but does not create the directory it names, so this has to exist
        // before the command runs.
        QDir().mkpath(work.filePath("tmp"));
        host = QStringLiteral("localhost:%1").arg(https.server.serverPort());
    }

    // Runs the command in bash; returns its exit code.
    int run(const QString& command) {
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CURL_CA_BUNDLE", work.filePath("ca.pem"));
        env.insert("TMPDIR", work.filePath("tmp"));
        env.insert("MARKER", marker);
        bash.setProcessEnvironment(env);
        bash.start("/usr/bin/bash", {"-c", command});
        // The server answers on this thread's event loop.
        EXPECT_TRUE(test::spinUntil([&] { return bash.state() == QProcess::NotRunning; }, 30000));
        return bash.exitStatus() == QProcess::NormalExit ? bash.exitCode() : -1;
    }

    QStringList privateFolders() const {
        return QDir(work.filePath("tmp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir work;
    test::LoopbackHttps https;
    QString marker;
    QByteArray archive;
    QString sha256;
    QString host;
};

TEST_F(CLIInstallRun, InstallerRunsFromAPrivateFolderWhenTheArchiveMatches) {
    https.server.setHandler([this](const test::HttpsTestServer::Request& request) {
        test::HttpsTestServer::Response response;
        if (request.path() != "/Vantle-CLI.tar.gz") return test::HttpsTestServer::Response::json("{}", 404);
        response.body = archive;
        return response;
    });
    const auto command = CLIIntegration::installCommand(host, sha256);
    ASSERT_TRUE(command);
    ASSERT_EQ(run(*command), 0);

    const QStringList folders = privateFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString folder = work.filePath("tmp/" + folders.first());
    const QFileDevice::Permissions othersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(folder).permissions() & othersMay);
    QFile ranFrom(marker);
    ASSERT_TRUE(ranFrom.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(ranFrom.readAll()).trimmed(), folder + "/kelvas-cli");
}

TEST_F(CLIInstallRun, NothingIsUnpackedOrRunWhenTheArchiveDiffers) {
    https.server.setHandler([this](const test::HttpsTestServer::Request&) {
        test::HttpsTestServer::Response response;
        response.body = archive;
        return response;
    });
    // A first digit of 0 becomes 1 and anything else becomes 0: still 64 hex digits, so a command
    // is built, but never the archive's checksum.
    const auto command = CLIIntegration::installCommand(host,
                                                        QString(sha256).replace(0, 1, sha256[0] == u'0' ? "1" : "0"));
    ASSERT_TRUE(command);
    EXPECT_NE(run(*command), 0);
    EXPECT_EQ(https.server.requests().size(), 1);
    EXPECT_FALSE(QFile::exists(marker));
    const QStringList folders = privateFolders();
    ASSERT_EQ(folders.size(), 1);
    // The folder for unpacking is made right after the checksum step, so its absence shows that
    // the chain stopped before it.
    EXPECT_FALSE(QFile::exists(work.filePath("tmp/" + folders.first() + "/kelvas-cli")));
}

TEST_F(CLIInstallRun, ARedirectToPlainHttpIsNeverFollowed) {
    // A live listener, so that a redirect followed to plain HTTP would be counted here and not
    // just fail to connect.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    int plainConnections = 0;
    QObject::connect(&plain, &QTcpServer::newConnection, [&] { ++plainConnections; });
    https.server.setHandler([&plain](const test::HttpsTestServer::Request&) {
        return test::HttpsTestServer::Response::redirect(
            QUrl(QStringLiteral("http://localhost:%1/Vantle-CLI.tar.gz").arg(plain.serverPort())));
    });
    const auto command = CLIIntegration::installCommand(host, sha256);
    ASSERT_TRUE(command);
    EXPECT_NE(run(*command), 0);
    EXPECT_EQ(https.server.requests().size(), 1);
    EXPECT_EQ(plainConnections, 0);
    EXPECT_FALSE(QFile::exists(marker));
}

}  // namespace
}  // namespace vantle
