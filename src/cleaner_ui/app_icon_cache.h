#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

namespace vantle {

// The icons of the Cleaner's rows, each made once at the size a row draws it
// and kept for every later view. An icon file is outside input: it is read
// through `platform::UntrustedFile` (at most `kMaxFileBytes`) and decoded off
// the main thread straight to the row's size, and only when its header gives
// at most `kMaxPixels` (a drawing, SVG, has no pixels to cap). A theme icon
// is drawn by the theme once, at the row's size.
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
};

}  // namespace vantle
