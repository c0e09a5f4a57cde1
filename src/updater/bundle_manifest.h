#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The lines of a bundle's signed manifest: "<sha256 hex>  <size>  <path>" a
// line, sorted by path. A path is relative, its parts neither empty, "." nor
// "..", and holds no control character, so one name can never pass for
// several lines.
class BundleManifest {
public:
    BundleManifest() = delete;

    struct Entry {
        QByteArray sha256Hex;
        qint64 size = 0;
        QString path;

        bool operator==(const Entry&) const = default;
    };

    static bool isAcceptablePath(const QString& path);
    static QByteArray lineOf(const Entry& entry);
    // Every line well formed and the paths in strictly rising order; else none.
    static std::optional<QList<Entry>> parse(const QByteArray& text);
};

}  // namespace vantle
