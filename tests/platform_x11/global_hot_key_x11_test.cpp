// The global hot key on a real X server, pressed with real key events.
#include "platform/global_hot_key.h"

#include "support/event_loop.h"
#include "support/x11_screen.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

constexpr std::uint32_t kKeysymO = 0x6f;
constexpr std::uint32_t kKeysymP = 0x70;

bool type(const QString& keys) { return test::xdotool({"key", keys}).succeeded(); }

// Caps Lock is the X server's, shared with every later test: switched off again
// however the test ends.
class CapsLockOn {
public:
    CapsLockOn() : m_on(type("Caps_Lock")) {}
    ~CapsLockOn() {
        if (m_on) type("Caps_Lock");
    }
    CapsLockOn(const CapsLockOn&) = delete;
    CapsLockOn& operator=(const CapsLockOn&) = delete;
    bool isOn() const { return m_on; }

private:
    bool m_on;
};

class GlobalHotKeyOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
    }
};

// The server hands key events over in the order they were typed: once a later
// combination has arrived, every earlier one has been seen too.
TEST_F(GlobalHotKeyOnX11, OnlyItsCombinationActivatesIt) {
    GlobalHotKey hotKey(kKeysymO, GlobalHotKey::Alt | GlobalHotKey::Shift);
    ASSERT_TRUE(hotKey.isActive());
    GlobalHotKey marker(kKeysymP, GlobalHotKey::Alt | GlobalHotKey::Control);
    ASSERT_TRUE(marker.isActive());
    QSignalSpy activated(&hotKey, &GlobalHotKey::activated);
    QSignalSpy marked(&marker, &GlobalHotKey::activated);

    ASSERT_TRUE(type("alt+o"));
    ASSERT_TRUE(type("shift+o"));
    ASSERT_TRUE(type("alt+shift+p"));
    ASSERT_TRUE(type("alt+shift+o"));
    ASSERT_TRUE(type("ctrl+alt+p"));
    ASSERT_TRUE(test::spinUntil([&] { return marked.count() == 1; }));
    EXPECT_EQ(activated.count(), 1);

    {
        // With Caps Lock on, the state carries the lock bit; the grab still matches.
        const CapsLockOn capsLock;
        ASSERT_TRUE(capsLock.isOn());
        ASSERT_TRUE(type("alt+shift+o"));
        EXPECT_TRUE(test::spinUntil([&] { return activated.count() == 2; }));
    }

    hotKey.release();
    EXPECT_FALSE(hotKey.isActive());
    ASSERT_TRUE(type("alt+shift+o"));
    ASSERT_TRUE(type("ctrl+alt+p"));
    ASSERT_TRUE(test::spinUntil([&] { return marked.count() == 2; }));
    EXPECT_EQ(activated.count(), 2);
}

}  // namespace
}  // namespace vantle::platform
