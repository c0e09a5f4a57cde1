// The keyring's prompts need a display: here they go to the X server of
// with-test-services, where nobody answers them.
#include "platform/keychain.h"

#include "support/own_process.h"
#include "support/test_keyring.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using platform::Keychain;
using Status = Keychain::Status;

const QString kService = QStringLiteral("app.vantle.test");

// A keyring left locked after login: a job would raise its unlock prompt and
// wait out its whole time limit on it, holding the window. Every call answers
// "locked" without asking the user.
TEST(KeychainOnX11, ALockedKeyringAnswersWithoutRaisingAPrompt) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
    VANTLE_RUN_IN_OWN_PROCESS();
    test::TestKeyring keyring(test::TestKeyring::Prompts::unanswered);
    ASSERT_TRUE(keyring.start());
    ASSERT_EQ(Keychain::write(kService, "kept", "secret"), Status::Ok);
    keyring.stop();
    ASSERT_TRUE(keyring.startLocked());

    EXPECT_EQ(Keychain::read(kService, "kept").status, Status::Locked);
    EXPECT_EQ(Keychain::read(kService, "never-written").status, Status::Locked);
    EXPECT_EQ(Keychain::write(kService, "kept", "other"), Status::Locked);
    EXPECT_EQ(Keychain::remove(kService, "kept"), Status::Locked);
    EXPECT_FALSE(keyring.prompterIsUp());
}

}  // namespace
}  // namespace vantle
