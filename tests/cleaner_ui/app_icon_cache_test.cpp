/*
 * Checks how app icons are decoded and cached. One test feeds raw bytes to the static decoder and
 * compares sizes; the other asks the shared cache for files by path. A first request returns a
 * null pixmap and leaves the path pending, so the test waits until that clears and then asks
 * again.
 */
#include "cleaner_ui/app_icon_cache.h"

#include "support/event_loop.h"
#include "support/fifo_guard.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantle {
namespace {

QByteArray png(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(90, 140, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

TEST(AppIconCache, DecodesStraightToTheRowsSizeAndOnlyUnderThePixelCap) {
    // The longer side becomes 28 and the ratio is kept, so 100 × 50 gives 28 × 14. One column past
    // 1024 × 1024 (1049600 pixels against 1048576) already gives no icon.
    const struct {
        const char* name;
        QByteArray bytes;
        QSize expected;  // invalid: no icon
    } rows[] = {
        {"square", png(64, 64), QSize(28, 28)},
        {"wide", png(100, 50), QSize(28, 14)},
        {"at the cap", png(1024, 1024), QSize(28, 28)},
        {"past the cap", png(1025, 1024), QSize()},
        {"not a picture", "[Desktop Entry]\n", QSize()},
        {"a header alone", png(64, 64).left(40), QSize()},
        {"nothing", QByteArray(), QSize()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image = AppIconCache::decode(row.bytes, 28);
        // A null QImage reports 0 × 0 while QSize() is -1 × -1, so a null result is mapped to
        // QSize() before comparing.
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), row.expected);
    }
}

TEST(AppIconCache, AFileIsReadOffTheMainThreadOnceAndASpecialFileGivesNoIcon) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/icon.png";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png(256, 256));
    file.close();
    const QString fifo = dir.path() + "/fifo.png";
    ASSERT_TRUE(test::makeFifo(fifo));

    AppIconCache& cache = AppIconCache::shared();
    QSignalSpy ready(&cache, &AppIconCache::ready);
    EXPECT_TRUE(cache.icon(path, 28).isNull());
    EXPECT_TRUE(cache.isPending(path, 28));
    ASSERT_TRUE(test::spinUntil([&] { return !cache.isPending(path, 28); }));
    const QPixmap icon = cache.icon(path, 28);
    EXPECT_EQ(icon.size(), QSize(28, 28));
    EXPECT_EQ(ready.count(), 1);
    // Kept: the file is not read again, even when it changes.
    ASSERT_TRUE(QFile::remove(path));
    // An equal cacheKey means the same pixmap data, not a second decode that looks alike.
    EXPECT_EQ(cache.icon(path, 28).cacheKey(), icon.cacheKey());
    EXPECT_FALSE(cache.isPending(path, 28));

    // Opening a FIFO for reading normally blocks until a writer opens it, and here none does.
    EXPECT_TRUE(test::finishesWithoutWaitingOn(fifo, [&] {
        cache.icon(fifo, 28);
        test::spinUntil([&] { return !cache.isPending(fifo, 28); });
    }));
    EXPECT_TRUE(cache.icon(fifo, 28).isNull());
    // A theme name never reaches into folders.
    EXPECT_TRUE(cache.icon("../../" + dir.path() + "/icon", 28).isNull());
    EXPECT_TRUE(cache.icon(QString(), 28).isNull());
}

}  // namespace
}  // namespace vantle
