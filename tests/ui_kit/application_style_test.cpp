#include "ui_kit/application_style.h"

#include <QPixmapCache>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// The style's pixmaps of palettes used once fill Qt's cache to its limit: at
// Qt's 10 MiB, the panel grew by 12.5 MB over 2,400 tab clicks
// (bench/soak.sh --clicks).
TEST(ApplicationStyle, KeepsTheStylesPixmapsWithinTwoMebibytes) {
    ApplicationStyle::install();
    EXPECT_EQ(QPixmapCache::cacheLimit(), 2048);
}

}  // namespace
}  // namespace vantle
