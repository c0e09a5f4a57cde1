// What the process rows do to a process: signals only to the process that was
// sampled and only where allowed (a child of this test stands for a real
// process, a fake sender for the refusals), reveal, and the copy actions.
#include "tools/process_actions.h"

#include "foundation/open_main_window_request.h"
#include "platform/notification_center.h"
#include "platform/process_handle.h"
#include "settings/developer_mode_store.h"

#include "support/event_loop.h"
#include "support/fake_file_manager.h"
#include "support/file_bytes.h"
#include "support/private_bus.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vantle {
namespace {

using Outcome = ProcessActions::Outcome;

// Gives each test a live child process to act on, the snapshot a process row would hold of it, and
// a sender that records instead of signalling. A test that reaps the child itself must set child
// back to -1, or TearDown would kill and wait for a pid that may by then belong to another
// process.
class ProcessActionsTest : public ::testing::Test {
protected:
    // Developer mode has to be on before a test acts, because terminate() refuses everything
    // without it.
    void SetUp() override {
        DeveloperModeStore::shared().setIsEnabled(true);
        DeveloperModeStore::shared().setVerboseLogging(true);
        child = ::fork();
        // The child must never return into the test runner, or the tests would run twice. It
        // sleeps until a signal comes, and _exit leaves without running the exit handlers copied
        // from the parent.
        if (child == 0) {
            ::pause();
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        // A pid can be used again, so the start time is kept beside it: the two together name one
        // process.
        process = {child, QStringLiteral("sleeper"), 12.5, 3.2, platform::ProcessHandle::startTimeOf(child)};
        ASSERT_GT(process.startTime, 0u);
    }
    void TearDown() override {
        // Only ever our own child: kill(-1) would reach every process we may signal.
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        DeveloperModeStore::shared().setVerboseLogging(false);
        DeveloperModeStore::shared().setIsEnabled(false);
    }
    // A sender that only notes what it was asked to send.
    ProcessActions::Signaller recording(int answer = 0) {
        // Starts from the real signaller and replaces only send, so the checks on user and /proc
        // still run against the real system. The answer stands for the result of sending: 0 for
        // success, otherwise an errno value.
        ProcessActions::Signaller signaller = ProcessActions::Signaller::system();
        signaller.send = [this, answer](const platform::ProcessHandle& handle, int signal) {
            sent.append({int(handle.pid()), signal});
            return answer;
        };
        return signaller;
    }
    static QString logged() {
        // Flushed first, so that lines logged just before are in the file when it is read.
        DeveloperModeStore::shared().flushLog();
        return QString::fromUtf8(test::readFile(DeveloperModeStore::logFileURL()));
    }

    pid_t child = -1;
    ProcessSnapshot process;
    QList<QPair<int, int>> sent;
};

TEST_F(ProcessActionsTest, SigtermAndSigkillReachTheSampledProcessAndAreLogged) {
    // The flag chooses the signal: false sends SIGTERM, true sends SIGKILL. No signaller is
    // passed, so this one really goes out.
    const auto result = ProcessActions::terminate(process, false);
    EXPECT_EQ(result.outcome, Outcome::sent);
    int status = 0;
    // Waiting shows which signal ended the child and also reaps it. Until then it would remain as
    // a zombie with its pid still taken, and the second call below would not meet a process that
    // is gone.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(logged().contains(QStringLiteral("[process] process SIGTERM pid=%1").arg(child)));

    // The same snapshot again: its process is gone, nothing is sent.
    const auto again = ProcessActions::terminate(process, true, recording());
    EXPECT_EQ(again.outcome, Outcome::refused);
    EXPECT_TRUE(sent.isEmpty());
    child = -1;
}

TEST_F(ProcessActionsTest, RefusesWhatMayNotBeSignalledAndSendsNothing) {
    struct Case {
        const char* what;
        ProcessSnapshot process;
        std::function<void(ProcessActions::Signaller&)> adjust;
        Outcome outcome;
        bool explained;
    };
    // Same pid, start time one higher: what a row would hold if its pid had passed to another
    // process since.
    ProcessSnapshot reused = process;
    reused.startTime += 1;
    ProcessSnapshot init = process;
    init.pid = 1;
    ProcessSnapshot zero = process;
    zero.pid = 0;
    ProcessSnapshot self = process;
    self.pid = ::getpid();
    // A /proc whose own entry is another process: another pid namespace's.
    QTemporaryDir foreignProc;
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/1"), foreignProc.path() + QStringLiteral("/self")));
    // Ignored and refused differ in what the user sees: pid 0 and this program itself are passed
    // over without a word, while a refusal carries a message that explains it.
    const Case cases[] = {
        {"pid 0", zero, {}, Outcome::ignored, false},
        {"this program", self, {}, Outcome::ignored, false},
        {"pid 1", init, {}, Outcome::refused, true},
        {"another user's process", process, [](auto& s) { s.user += 1; }, Outcome::refused, true},
        {"a pid now used by a process started later", reused, {}, Outcome::refused, true},
        {"a process as another pid namespace numbers it", process, [&](auto& s) { s.procRoot = foreignProc.path(); },
         Outcome::refused, true},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so an adjusted user or /proc root does not carry over to the
        // next.
        ProcessActions::Signaller signaller = recording();
        if (c.adjust) c.adjust(signaller);
        const auto result = ProcessActions::terminate(c.process, true, signaller);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_EQ(!result.message.isEmpty(), c.explained) << c.what;
    }
    // The untouched snapshot would be allowed otherwise, so this refusal comes from developer mode
    // being off.
    DeveloperModeStore::shared().setIsEnabled(false);
    EXPECT_EQ(ProcessActions::terminate(process, false, recording()).outcome, Outcome::refused);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(logged().contains(QStringLiteral("pid=%1").arg(child)));
}

TEST_F(ProcessActionsTest, AFailedSignalIsShownAndLoggedAsAFailure) {
    // EPERM is what the system answers when the sender lacks permission.
    const auto result = ProcessActions::terminate(process, true, recording(EPERM));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], qMakePair(int(child), int(SIGKILL)));
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_TRUE(result.message.startsWith("SIGKILL failed: ")) << result.message.toStdString();
    const QString log = logged();
    EXPECT_TRUE(log.contains(QStringLiteral("[error] process SIGKILL pid=%1 failed: ").arg(child)));
    // A success line ends right after the pid, which is why the newline is part of the text looked
    // for.
    EXPECT_FALSE(log.contains(QStringLiteral("[process] process SIGKILL pid=%1\n").arg(child)));
}

TEST_F(ProcessActionsTest, RevealSelectsTheProgramFileAndNothingForAnEndedProcess) {
    // Takes the file manager's place on the private session bus, and must be registered before
    // reveal() calls it.
    test::FakeFileManager fileManager(test::processSessionBus().address());
    ASSERT_TRUE(fileManager.isRegistered());
    // The child was forked without an exec, so it still runs this test's own program file. The
    // canonical path is needed because /proc names the file with links resolved.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    EXPECT_EQ(ProcessActions::executablePath(child), program);
    ProcessActions::reveal(child);
    // The call arrives over the bus, so the event loop has to run before the fake can record it.
    ASSERT_TRUE(test::spinUntil([&] { return !fileManager.shownItems.isEmpty(); }));
    EXPECT_EQ(fileManager.shownItems, QStringList{QUrl::fromLocalFile(program).toString()});

    ASSERT_GT(child, 0);
    // Reaped here, so TearDown must not signal the pid again: it may be reused.
    const pid_t gone = child;
    child = -1;
    ::kill(gone, SIGKILL);
    ::waitpid(gone, nullptr, 0);
    // Once reaped, the process has no /proc entry, and the path comes back empty.
    EXPECT_EQ(ProcessActions::executablePath(gone), QString());
    EXPECT_EQ(ProcessActions::executablePath(0), QString());
}

TEST_F(ProcessActionsTest, WhyHotCopiesItsLineBeforeAskingForTheLabTab) {
    const ProcessSnapshot clang{4127, QStringLiteral("clang"), 182.4, 2310.2, 7};
    EXPECT_EQ(ProcessActions::heatContributorLine(clang),
              "clang (pid 4127) · 182.4% CPU · 2310 MB — likely heat contributor");
    QString clipboardAtRequest;
    QVariantMap request;
    QObject context;
    // The observer reads the clipboard at the moment the request arrives. If whyHot asked for the
    // tab first, it would find the old text here.
    platform::NotificationCenter::shared().addObserver(kOpenMainWindow, &context,
                                                       [&](const platform::Notification& note) {
                                                           clipboardAtRequest = QGuiApplication::clipboard()->text();
                                                           request = note.userInfo;
                                                       });
    ProcessActions::whyHot(clang);
    // Nothing spins the event loop in between, so the request must be delivered before whyHot
    // returns.
    EXPECT_EQ(clipboardAtRequest, ProcessActions::heatContributorLine(clang));
    EXPECT_EQ(request, (QVariantMap{{kOpenMainWindowTabKey, QStringLiteral("Lab")}}));

    // Another user's name neither runs as lines nor reads reversed once pasted.
    const ProcessSnapshot hostile{44, QStringLiteral("AAAA\necho PWNED\n\u202Eexe.dab"), 1, 1, 7};
    EXPECT_EQ(ProcessActions::heatContributorLine(hostile),
              "AAAA\\necho PWNED\\n\\u{202E}exe.dab (pid 44) · 1.0% CPU · 1 MB — likely heat contributor");

    ProcessActions::copyPid(4127);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "4127");
}

}  // namespace
}  // namespace vantle
