/*
 * Serves row icons from a table keyed by size and name, and fills that table in the background. A
 * miss returns a null pixmap at once, marks the key pending and starts a pool job that finds,
 * reads and decodes the file. The job touches neither table itself: it hands its image back to the
 * main thread, which stores it and emits `ready`, after which a caller asks again. A failure is
 * stored as a null pixmap, so it is not tried twice.
 */
#include "cleaner_ui/app_icon_cache.h"

#include "cleaner/cleaner_work_pool.h"
#include "platform/icon_theme_lookup.h"
#include "platform/serial_queue.h"
#include "platform/untrusted_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

namespace vantle {
namespace {

// The side is digits only, so the first colon ends it and two different pairs cannot share a key:
// 32 and "gimp" give "32:gimp".
QString keyOf(const QString& icon, int side) { return QString::number(side) + u':' + icon; }

}  // namespace

AppIconCache::AppIconCache(QObject* parent) : QObject(parent) {}

AppIconCache& AppIconCache::shared() {
    static AppIconCache* cache = new AppIconCache(QCoreApplication::instance());
    return *cache;
}

QImage AppIconCache::decode(const QByteArray& bytes, int side) {
    if (side <= 0) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Only the header is read here: the size decides whether the pixels are.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return {};
    const bool drawing = reader.format().startsWith("svg");
    // Multiplied in 64 bits, since a header may claim sides whose product overflows an int.
    if (!drawing && qint64(size.width()) * size.height() > kMaxPixels) return {};
    // A 512×256 image at side 32 becomes 32×16. A very flat one, 1000×10, would come to 32×0, so
    // each side is raised to at least 1.
    reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

bool AppIconCache::isPending(const QString& icon, int side) const { return m_pending.contains(keyOf(icon, side)); }

QPixmap AppIconCache::icon(const QString& icon, int side) {
    if (icon.isEmpty() || side <= 0) return {};
    const QString key = keyOf(icon, side);
    if (const auto found = m_icons.constFind(key); found != m_icons.cend()) return *found;
    if (m_pending.contains(key)) return {};
    const bool byPath = QDir::isAbsolutePath(icon);
    // A theme name is a name, never a way into other folders.
    if (!byPath && !platform::IconThemeIndex::isPlainName(icon)) {
        m_icons.insert(key, QPixmap());
        return {};
    }
    if (!byPath && !m_themes) m_themes = platform::IconThemeLookup::forEnvironment(QIcon::themeName());
    m_pending.insert(key);
    // The job can outlive the cache, so it carries a guarded pointer that is tested back on the
    // main thread.
    QPointer<AppIconCache> self(this);
    // A theme's icon is found, read and decoded as a file is: the theme's
    // folders are as much the user's as any other.
    auto themes = byPath ? nullptr : m_themes;
    CleanerWorkPool::shared().start([self, icon, side, key, themes = std::move(themes)] {
        const QString path = themes ? themes->find(icon, side) : icon;
        QImage image;
        if (!path.isEmpty()) {
            const auto contents = platform::UntrustedFile::read(path, kMaxFileBytes);
            if (contents.ok()) image = decode(contents.bytes, side);
        }
        platform::onMain([self, icon, key, image = std::move(image)] {
            if (!self) return;
            self->m_pending.remove(key);
            // The pixmap is made here, not in the job, because pixmaps belong to the GUI thread.
            // It is stored before the signal, so a slot that calls `icon()` again finds it.
            self->m_icons.insert(key, image.isNull() ? QPixmap() : QPixmap::fromImage(image));
            Q_EMIT self->ready(icon);
        });
    });
    return {};
}

}  // namespace vantle
