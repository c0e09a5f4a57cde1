#include "updater/info_plist.h"

#include "platform/untrusted_file.h"

#include <QXmlStreamReader>

namespace vantle {
namespace {

constexpr qint64 kMaxBytes = 1 << 20;

// Skips the element the reader stands on, with everything inside it.
void skipValue(QXmlStreamReader& reader) { reader.skipCurrentElement(); }

}  // namespace

// The string of `key` in the file at `path`; a link or a special file is not read.
std::optional<QString> InfoPlist::stringOf(const QString& path, const QString& key) {
    const platform::UntrustedFile::Contents file = platform::UntrustedFile::read(
        path, kMaxBytes, platform::UntrustedFile::Links::refuse);
    if (!file.ok()) return std::nullopt;
    const std::optional<QMap<QString, QString>> values = strings(file.bytes);
    if (!values || !values->contains(key)) return std::nullopt;
    return values->value(key);
}

std::optional<QMap<QString, QString>> InfoPlist::strings(const QByteArray& xml) {
    if (xml.size() > kMaxBytes) return std::nullopt;
    QXmlStreamReader reader(xml);
    // No document type is fetched or expanded: entity declarations are refused.
    reader.setNamespaceProcessing(false);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("plist")) return std::nullopt;
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("dict")) return std::nullopt;

    QMap<QString, QString> values;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("key")) return std::nullopt;
        const QString key = reader.readElementText();
        if (reader.hasError() || !reader.readNextStartElement()) return std::nullopt;
        if (reader.name() == QLatin1String("string")) {
            values.insert(key, reader.readElementText());
        } else {
            skipValue(reader);
        }
        if (reader.hasError()) return std::nullopt;
    }
    if (reader.hasError()) return std::nullopt;
    return values;
}

std::optional<QString> InfoPlist::bundleIdentifier(const QString& path) {
    return stringOf(path, QStringLiteral("CFBundleIdentifier"));
}

std::optional<QString> InfoPlist::bundleVersion(const QString& path) {
    return stringOf(path, QStringLiteral("CFBundleShortVersionString"));
}

}  // namespace vantle
