// The real program opening its Chat tab against a Secret Service that never
// answers a keyring job: its window comes, it answers a launch within 2 s all
// the while the keyring is asked and given up on, and SIGTERM ends it within
// 5 s while a call is still held.
#include "support/event_loop.h"
#include "support/own_process.h"
#include "support/program_sandbox.h"
#include "support/stalled_secret_service.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace vantle::test {
namespace {

using Behaviour = StalledSecretService::Behaviour;

// On opening, the account asks the keyring for its session, then the chat
// for its keys and for its history's key: one call after the other. The
// first two say so in the log when they give up; the third is under way then.
const QStringList kGivenUp{QStringLiteral("fq.AI: the stored session cannot be read"),
                           QStringLiteral("Chat: the stored keys cannot be read")};

TEST(ChatOnAStalledKeyringOnX11, TheProgramAnswersThroughoutAndQuitsInTime) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
    VANTLE_RUN_IN_OWN_PROCESS();
    for (const Behaviour behaviour : {Behaviour::halfAnswering, Behaviour::silent}) {
        SCOPED_TRACE(nameOf(behaviour));
        StalledSecretService service(behaviour);
        ASSERT_TRUE(service.isRunning());
        ProgramSandbox sandbox;
        sandbox.writeSettings(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.dev.verboseLogging": true})");
        sandbox.environment.insert("VANTLE_OPEN_TAB", "Chat");
        sandbox.environment.insert("DBUS_SESSION_BUS_ADDRESS", service.busAddress());
        QProcess program;
        sandbox.start(program);
        const bool shown = spinUntil(
            [&] { return !windowsOf(program.processId()).isEmpty() || program.state() == QProcess::NotRunning; },
            30'000);
        EXPECT_TRUE(shown && program.state() == QProcess::Running) << "no window";

        const auto gaveUp = [&sandbox] {
            const QString log = sandbox.log();
            return std::all_of(kGivenUp.cbegin(), kGivenUp.cend(),
                               [&log](const QString& line) { return log.contains(line); });
        };
        int answered = 0;
        qint64 slowestMs = 0;
        const QDeadlineTimer failsafe(60'000);
        while (shown && !gaveUp() && program.state() == QProcess::Running && !failsafe.hasExpired()) {
            QElapsedTimer launch;
            launch.start();
            answered += sandbox.answersALaunch();
            slowestMs = std::max(slowestMs, launch.elapsed());
        }
        EXPECT_TRUE(gaveUp()) << sandbox.log().toStdString();
        EXPECT_GT(service.heldCalls(), 0);
        EXPECT_GT(answered, 0);
        EXPECT_LT(slowestMs, 2000) << "a launch waited for the main thread";

        if (program.processId() > 0) ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        EXPECT_TRUE(program.waitForFinished(5000)) << "SIGTERM did not end the program within 5 s";
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    }
}

}  // namespace
}  // namespace vantle::test
