#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <memory>

namespace vantle {

namespace platform {
class IconThemeLookup;
}

// The icons of the Cleaner's rows, each made once at the size a row draws it
// and kept for every later view. An icon file is outside input: it is read
// through `platform::UntrustedFile` (at most `kMaxFileBytes`) and decoded off
// the main thread straight to the row's size, and only when its header gives
// at most `kMaxPixels` (a drawing, SVG, has no pixels to cap). A name from
// the icon theme is looked up on the same thread and its file goes through
// the same checks.
class AppIconCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFileBytes = 2 << 20;
    static constexpr qint64 kMaxPixels = 1024 * 1024;

    static AppIconCache& shared();

    // The icon an entry's Icon names (a theme name or an absolute path) at
    // `side` × `side` device pixels; null when there is none, or while a file
    // is decoded (`ready` tells when it is there).
    QPixmap icon(const QString& icon, int side);
    bool isPending(const QString& icon, int side) const;

    // An image file's bytes decoded to fit `side` × `side`; null when the
    // bytes are no image or one over the pixel cap.
    static QImage decode(const QByteArray& bytes, int side);

Q_SIGNALS:
    void ready(const QString& icon);

private:
    explicit AppIconCache(QObject* parent = nullptr);
    QHash<QString, QPixmap> m_icons;
    QSet<QString> m_pending;
    std::shared_ptr<platform::IconThemeLookup> m_themes;  // made at the first theme name
};

}  // namespace vantle
