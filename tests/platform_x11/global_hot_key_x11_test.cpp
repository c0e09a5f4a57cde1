// The global hot key on a real X server, pressed with real key events.
#include "platform/global_hot_key.h"
#include "platform/process_runner.h"

#include "support/event_loop.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

constexpr std::uint32_t kKeysymO = 0x6f;

bool type(const QString& keys) { return ProcessRunner::run("/usr/bin/xdotool", {"key", keys}).succeeded(); }

class GlobalHotKeyOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
    }
};

TEST_F(GlobalHotKeyOnX11, OnlyItsCombinationActivatesIt) {
    GlobalHotKey hotKey(kKeysymO, GlobalHotKey::Alt | GlobalHotKey::Shift);
    ASSERT_TRUE(hotKey.isActive());
    QSignalSpy activated(&hotKey, &GlobalHotKey::activated);

    ASSERT_TRUE(type("alt+o"));
    ASSERT_TRUE(type("shift+o"));
    ASSERT_TRUE(type("alt+shift+p"));
    test::spinFor(200);
    EXPECT_EQ(activated.count(), 0);

    ASSERT_TRUE(type("alt+shift+o"));
    ASSERT_TRUE(test::spinUntil([&] { return activated.count() == 1; }));

    // With Caps Lock on, the state carries the lock bit; the grab still matches.
    ASSERT_TRUE(type("Caps_Lock"));
    ASSERT_TRUE(type("alt+shift+o"));
    const bool withCapsLock = test::spinUntil([&] { return activated.count() == 2; });
    ASSERT_TRUE(type("Caps_Lock"));
    EXPECT_TRUE(withCapsLock);

    hotKey.release();
    EXPECT_FALSE(hotKey.isActive());
    ASSERT_TRUE(type("alt+shift+o"));
    test::spinFor(200);
    EXPECT_EQ(activated.count(), 2);
}

}  // namespace
}  // namespace vantle::platform
