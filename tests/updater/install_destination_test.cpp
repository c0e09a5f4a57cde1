/*
 * Checks where UpdateInstaller would put an update, which destinations it accepts and how it
 * labels a place. The fixture points the installer's static system prefix at a temporary folder,
 * so paths under root.path() play the system's part and paths under home() the user's. The tests
 * pass path strings to static functions and run no install.
 */
#include "updater/update_installer.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// The system prefix under a temporary root; the home folder is the test's own.
class InstallDestinationTest : public ::testing::Test {
protected:
    void SetUp() override { UpdateInstaller::setSystemRoot(root.path()); }
    // The prefix is static and outlives the fixture, while the folder it names is deleted with
    // root.
    void TearDown() override { UpdateInstaller::setSystemRoot({}); }
    QString home() const { return platform::Paths::home(); }
    QTemporaryDir root;
};

TEST_F(InstallDestinationTest, TheRunningPlaceDecidesWhereAnUpdateGoes) {
    const QString user = home() + "/.local/opt/Vantle.app";
    const QString system = root.path() + "/opt/Vantle.app";
    QDir().mkpath(home() + "/.local/opt");
    // A running bundle below the prefix sends the update to the prefix's /opt, even from
    // /opt/Tools or /usr/lib. A place outside it, or no running bundle, leads to the user's
    // .local/opt.
    const struct {
        std::optional<QString> running;
        QString destination;
    } cases[] = {
        {std::nullopt, user},
        {root.path() + "/opt/Tools/Vantle.app", system},
        {root.path() + "/usr/lib/Vantle.app", system},
        {user, user},
        {home() + "/Downloads/Vantle.app", user},
        {"/media/stick/Vantle.app", user},
        {home() + "/elsewhere/Vantle.app", user},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateInstaller::installDestinationFor(c.running), c.destination)
            << c.running.value_or("none").toStdString();
}

TEST_F(InstallDestinationTest, OnlyTheTwoBundlesAreAllowedAndLinksAreFollowedToThem) {
    const QString system = root.path() + "/opt/Vantle.app";
    QDir().mkpath(root.path() + "/opt");
    EXPECT_TRUE(UpdateInstaller::isAllowedInstallDestination(system));
    EXPECT_TRUE(UpdateInstaller::isAllowedInstallDestination(home() + "/.local/opt/Vantle.app"));
    EXPECT_FALSE(UpdateInstaller::isAllowedInstallDestination(root.path() + "/opt/Vantle 2.app"));
    EXPECT_FALSE(UpdateInstaller::isAllowedInstallDestination(system + ".bak"));
    // apps points to opt, so apps/Vantle.app is the system bundle under another spelling, and the
    // check has to resolve the link before it compares.
    QFile::link(root.path() + "/opt", root.path() + "/apps");
    EXPECT_TRUE(UpdateInstaller::isAllowedInstallDestination(root.path() + "/apps/Vantle.app"));

    // Both paths end in /opt/Vantle.app, so the ending alone does not decide.
    EXPECT_TRUE(UpdateInstaller::isSystemApplicationsPath("/srv/x/opt/Vantle.app"));
    EXPECT_FALSE(UpdateInstaller::isSystemApplicationsPath(home() + "/.local/opt/Vantle.app"));
}

TEST_F(InstallDestinationTest, TheLocationLabelNamesThePlace) {
    EXPECT_EQ(UpdateInstaller::installLocationLabelFor(home() + "/Downloads/x/Vantle.app"), "Downloads");
    EXPECT_EQ(UpdateInstaller::installLocationLabelFor(root.path() + "/opt/Vantle.app"), "/opt");
    EXPECT_EQ(UpdateInstaller::installLocationLabelFor(root.path() + "/usr/lib/Vantle.app"), "/usr");
    EXPECT_EQ(UpdateInstaller::installLocationLabelFor(home() + "/.local/opt/Vantle.app"),
              home() + "/.local/opt/Vantle.app");
}

}  // namespace
}  // namespace vantle
