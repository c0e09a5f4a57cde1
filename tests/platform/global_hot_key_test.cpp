#include "platform/global_hot_key.h"

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

// Offscreen there is no X11 connection: the key is simply not grabbed.
TEST(GlobalHotKey, WithoutX11ItStaysInactive) {
    GlobalHotKey hotKey(0x6f, GlobalHotKey::Alt | GlobalHotKey::Shift);
    EXPECT_FALSE(hotKey.isActive());
    hotKey.release();
}

}  // namespace
}  // namespace vantle::platform
