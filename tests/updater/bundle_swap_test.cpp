#include "updater/bundle_swap.h"

#include "support/build_paths.h"
#include "support/file_bytes.h"
#include "updater/update_host.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// An installed, signed bundle and a signed update staged beside it.
class BundleSwapTest : public test::UpdateHostTest {
protected:
    void SetUp() override {
        test::UpdateHostTest::SetUp();
        target = systemRoot.path() + "/opt/Vantle.app";
        staged = systemRoot.path() + "/staged/Vantle.app";
        test::makeBundle(target, "v1.5.8");
        test::makeBundle(staged, "v1.9.0");
        ASSERT_TRUE(test::signBundle(target, key) && test::signBundle(staged, key));
    }

    // Runs the real helper, stopped (killed) at `step` when one is given.
    int runHelper(const QString& to, std::optional<BundleSwap::Step> step = std::nullopt) {
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (step) environment.insert("VANTLE_UPDATE_HELPER_STOP_AT", QString::number(int(*step)));
        helper.setProcessEnvironment(environment);
        helper.start(test::updateHelperPath(), {staged, to});
        if (!helper.waitForFinished(30'000)) return -2;
        return helper.exitStatus() == QProcess::CrashExit ? -1 : helper.exitCode();
    }

    QString target;
    QString staged;
};

TEST_F(BundleSwapTest, AKillAtAnyStepLeavesARunnableSignedProgramAndTheNextRunFinishes) {
    using Step = BundleSwap::Step;
    for (Step step : {Step::copying, Step::copied, Step::verified, Step::exchanged}) {
        test::makeBundle(target, "v1.5.8");
        ASSERT_TRUE(test::signBundle(target, key));
        EXPECT_EQ(runHelper(target, step), -1) << int(step);
        const QString running = test::runBundle(target);
        EXPECT_EQ(running, step == Step::exchanged ? "v1.9.0" : "v1.5.8") << int(step);
        EXPECT_EQ(BundleSignature::verify(target), std::nullopt) << int(step);

        EXPECT_EQ(runHelper(target), 0) << int(step);
        EXPECT_EQ(test::runBundle(target), "v1.9.0") << int(step);
        EXPECT_FALSE(QFileInfo::exists(BundleSwap::besidePath(target))) << int(step);
    }
}

TEST_F(BundleSwapTest, TheHelperRefusesOtherTargetsAndABundleThatFailsItsCheck) {
    EXPECT_EQ(runHelper(systemRoot.path() + "/elsewhere/Vantle.app"), 1);
    EXPECT_EQ(runHelper(target + "/../../opt/Vantle.app"), 1);
    QFile(staged + "/Contents/Resources/extra").open(QIODevice::WriteOnly);
    EXPECT_EQ(BundleSwap::install(staged, target),
              QString("the copy failed its signature check: files differ from the signed manifest"));
    EXPECT_EQ(test::runBundle(target), "v1.5.8");
    EXPECT_FALSE(QFileInfo::exists(BundleSwap::besidePath(target)));

    EXPECT_TRUE(BundleSwap::isAcceptableTarget("/opt/Vantle.app", true));
    EXPECT_FALSE(BundleSwap::isAcceptableTarget("/home/u/.local/opt/Vantle.app", true));
    EXPECT_TRUE(BundleSwap::isAcceptableTarget("/home/u/.local/opt/Vantle.app", false));
    EXPECT_FALSE(BundleSwap::isAcceptableTarget("/home/u/Vantle.app", false));
    EXPECT_FALSE(BundleSwap::isAcceptableTarget("relative/opt/Vantle.app", false));
}

TEST_F(BundleSwapTest, TheUserScriptWaitsForTheProgramThenInstallsAndLeavesItsResult) {
    const QString script = UpdateInstaller::temporaryFolder() + "/kelvas-apply-update.sh";
    test::writeFile(script, BundleInstallation::applyScript().toUtf8());

    // Stands in for the running Vantle: a process that is not our child, as
    // Vantle is not the script's, so nothing here has to reap it.
    const auto startProgram = [](const char* seconds) {
        QProcess shell;
        shell.start("/bin/sh", {"-c", QString("sleep %1 >/dev/null 2>&1 & echo $!").arg(seconds)});
        shell.waitForFinished();
        return QString::fromLatin1(shell.readAllStandardOutput()).trimmed().toLongLong();
    };
    const auto running = [](qint64 pid) { return ::kill(pid_t(pid), 0) == 0; };
    qint64 program = startProgram("0.5");
    ASSERT_GT(program, 0);
    QProcess helper;
    helper.start("/bin/bash", {script, staged, target, QString::number(program), UpdateInstaller::updateLogPath(),
                               UpdateInstaller::updateResultPath(), BundleInstallation::helperPath(staged)});
    ASSERT_TRUE(helper.waitForFinished(30'000));
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_FALSE(running(program)) << "it waited for the program to end";
    EXPECT_EQ(test::runBundle(target), "v1.9.0");
    EXPECT_EQ(test::readFile(UpdateInstaller::updateResultPath()), "ok|\n");

    // Killed while it waits: "pending" stays, and the next launch reports it.
    program = startProgram("30");
    helper.start("/bin/bash", {script, staged, target, QString::number(program), UpdateInstaller::updateLogPath(),
                               UpdateInstaller::updateResultPath(), BundleInstallation::helperPath(staged)});
    ASSERT_TRUE(
        test::spinUntil([&] { return test::readFile(UpdateInstaller::updateResultPath()).startsWith("pending|"); }));
    helper.kill();
    helper.waitForFinished();
    ::kill(pid_t(program), SIGKILL);
    EXPECT_EQ(test::runBundle(target), "v1.9.0");
    UpdateInstaller::checkPreviousUpdateResult();
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(presenter.alerts[0].message, "Previous Update Did Not Complete");
    EXPECT_TRUE(presenter.alerts[0].informative.startsWith("Update in progress…\n\nCheck "));
    EXPECT_FALSE(QFileInfo::exists(UpdateInstaller::updateResultPath()));
}

TEST(UpdateResult, SplitsAtTheFirstBar) {
    const struct {
        const char* text;
        std::optional<QString> status;
        QString message;
    } cases[] = {
        {"ok|\n", QString("ok"), ""},
        {"fail|a|b", QString("fail"), "a|b"},
        {"fail|", QString("fail"), ""},
        {"garbage", QString("garbage"), "The update helper did not finish successfully."},
        {" \n", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto result = UpdateInstaller::parseResult(c.text);
        EXPECT_EQ(result ? std::optional<QString>(result->status) : std::nullopt, c.status) << c.text;
        if (result) {
            EXPECT_EQ(result->message, c.message) << c.text;
        }
    }
}

}  // namespace
}  // namespace vantle
