#include "updater/file_checksum.h"

#include <QCryptographicHash>

namespace vantle {

std::optional<QString> sha256HexOfFile(const QString& path, qint64 maxBytes, platform::UntrustedFile::Links links) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto read = platform::UntrustedFile::readPieces(
        path, maxBytes, [&hash](QByteArrayView piece) { hash.addData(piece); }, links);
    if (!read.ok()) return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace vantle
