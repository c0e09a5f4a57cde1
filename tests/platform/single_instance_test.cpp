#include "platform/single_instance.h"

#include "platform/private_runtime_folder.h"

#include "support/event_loop.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vantle::platform {
namespace {

using Claim = SingleInstance::Claim;

TEST(SingleInstance, ASecondLaunchAsksTheFirstToShowItselfAndWaitsForItsAnswer) {
    SingleInstance first("vantle-test");
    ASSERT_EQ(first.claim(), Claim::primary);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // The later launch blocks while it waits; the first answers from this thread's loop.
    std::atomic<std::optional<Claim>> claimed;
    std::thread later([&] {
        SingleInstance second("vantle-test");
        claimed = second.claim();
    });
    EXPECT_TRUE(test::spinUntil([&] { return claimed.load().has_value(); }, 15000));
    later.join();
    EXPECT_EQ(claimed.load(), Claim::handedOver);
    EXPECT_EQ(asked.count(), 1);
}

TEST(SingleInstance, TheNameIsFreeAgainOnceTheFirstHasGone) {
    {
        SingleInstance first("vantle-test-gone");
        ASSERT_EQ(first.claim(), Claim::primary);
    }
    SingleInstance next("vantle-test-gone");
    EXPECT_EQ(next.claim(), Claim::primary);
}

TEST(SingleInstance, TheLockOfAKilledFirstIsTakenOver) {
    const QString name = "vantle-test-killed";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // The child claims, says so, and waits to be killed; it never returns to the test.
        SingleInstance instance(name);
        const char claimed = instance.claim(0) == Claim::primary ? 'p' : 'f';
        (void)!::write(ready[1], &claimed, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char claimed = 0;
    const bool answered = ::poll(&wait, 1, 15000) == 1 && ::read(ready[0], &claimed, 1) == 1;
    ::close(ready[0]);
    ::kill(first, SIGKILL);
    ASSERT_EQ(::waitpid(first, nullptr, 0), first);
    ASSERT_TRUE(answered);
    ASSERT_EQ(claimed, 'p');
    const QString lock = PrivateRuntimeFolder().path() + "/" + name + ".lock";
    ASSERT_TRUE(QFileInfo::exists(lock)) << "a killed program leaves its lock behind";

    SingleInstance next(name);
    EXPECT_EQ(next.claim(2000), Claim::primary) << next.failure().toStdString();
}

// Another program of the user may talk to the socket: only "activate" shows us.
TEST(SingleInstance, AnyOtherMessageIsIgnored) {
    const QString name = "vantle-test-messages";
    SingleInstance first(name);
    ASSERT_EQ(first.claim(), Claim::primary);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    const QString socketPath = PrivateRuntimeFolder().path() + "/" + name + ".socket";

    const QByteArray other[] = {"hello\n",     "ACTIVATE\n",   "activate \n",
                                " activate\n", "activat\n",    "\n",
                                "shown\n",     "activate\r\n", QByteArray(100000, 'a') + "\n"};
    for (const QByteArray& message : other) {
        SCOPED_TRACE(message.left(12).toStdString());
        // The same connection then asks properly: its answer comes once the other line has been read.
        std::atomic<bool> done = false;
        QByteArray answer;
        std::thread peer([&] {
            QLocalSocket socket;
            socket.connectToServer(socketPath);
            if (socket.waitForConnected(5000)) {
                socket.write(message);
                socket.waitForBytesWritten(5000);
                socket.write("activate\n");
                while (!socket.canReadLine() && socket.waitForReadyRead(10000)) {}
                answer = socket.readAll();
            }
            done = true;
        });
        EXPECT_TRUE(test::spinUntil([&] { return done.load(); }, 15000));
        peer.join();
        EXPECT_EQ(answer, "shown\n");
        EXPECT_EQ(asked.count(), 1);
        asked.clear();
    }
}

}  // namespace
}  // namespace vantle::platform
