#include "platform/keychain.h"

#include "support/own_process.h"
#include "support/test_keyring.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using platform::Keychain;
using Status = Keychain::Status;

const QString kService = QStringLiteral("app.vantle.test");

TEST(Keychain, StoresReplacesAndRemovesItemsThatOutliveTheDaemon) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::TestKeyring keyring;
    ASSERT_TRUE(keyring.start());
    EXPECT_EQ(Keychain::read(kService, "a").status, Status::NotFound);
    const QByteArray binary("\x00\x01\xff sealed\n", 11);
    ASSERT_EQ(Keychain::write(kService, "a", binary), Status::Ok);
    ASSERT_EQ(Keychain::write(kService, "a", binary + "2"), Status::Ok);
    EXPECT_EQ(Keychain::read(kService, "a").data, binary + "2");

    keyring.stop();
    ASSERT_TRUE(keyring.start());
    const Keychain::Item again = Keychain::read(kService, "a");
    EXPECT_EQ(again.status, Status::Ok);
    EXPECT_EQ(again.data, binary + "2");

    EXPECT_EQ(Keychain::remove(kService, "a"), Status::Ok);
    EXPECT_EQ(Keychain::read(kService, "a").status, Status::NotFound);
    EXPECT_EQ(Keychain::remove(kService, "a"), Status::Ok);
}

TEST(Keychain, ALockedKeyringIsNeverReportedAsMissingItems) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::TestKeyring keyring;
    ASSERT_TRUE(keyring.start());
    ASSERT_EQ(Keychain::write(kService, "kept", "secret"), Status::Ok);
    ASSERT_TRUE(keyring.lock());
    EXPECT_EQ(Keychain::read(kService, "kept").status, Status::Locked);
    EXPECT_EQ(Keychain::read(kService, "never-written").status, Status::Locked);
    EXPECT_NE(Keychain::write(kService, "new", "secret"), Status::Ok);
}

TEST(Keychain, WithoutASecretServiceNothingIsStored) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::TestKeyring keyring;
    ASSERT_TRUE(keyring.start());
    ASSERT_EQ(Keychain::write(kService, "kept", "secret"), Status::Ok);
    keyring.stop();
    EXPECT_EQ(Keychain::read(kService, "kept").status, Status::NoService);
    EXPECT_EQ(Keychain::write(kService, "kept", "other"), Status::NoService);
    EXPECT_EQ(Keychain::remove(kService, "kept"), Status::NoService);
    ASSERT_TRUE(keyring.start());
    EXPECT_EQ(Keychain::read(kService, "kept").data, QByteArray("secret"));
}

// scripts/with-test-services gives every test program a keyring on its
// session bus, so nothing there starts one on demand with a test's home.
TEST(Keychain, TheTestSessionHasAnOpenKeyring) {
    const QString account = "session-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_EQ(Keychain::write(kService, account, "session"), Status::Ok);
    EXPECT_EQ(Keychain::read(kService, account).data, QByteArray("session"));
    EXPECT_EQ(Keychain::remove(kService, account), Status::Ok);
}

}  // namespace
}  // namespace vantle
