#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace vantle {

// The top-level string values of an XML property list (a bundle's
// Info.plist). Other value types are skipped; malformed XML, a top level that
// is not a dictionary, or more than 1 MiB is none.
class InfoPlist {
public:
    InfoPlist() = delete;

    static std::optional<QMap<QString, QString>> strings(const QByteArray& xml);
    // The file's "CFBundleIdentifier", or none; a link or a special file is not read.
    static std::optional<QString> bundleIdentifier(const QString& path);
    // The file's "CFBundleShortVersionString" ("2.0.0"), or none, read as above.
    static std::optional<QString> bundleVersion(const QString& path);

private:
    static std::optional<QString> stringOf(const QString& path, const QString& key);
};

}  // namespace vantle
