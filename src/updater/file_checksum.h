#pragma once

#include "platform/untrusted_file.h"

#include <QString>

#include <optional>

namespace vantle {

// The lower-case hex SHA-256 of a regular file of at most `maxBytes`, hashed
// as it is read; none when it is anything else or cannot be read whole.
std::optional<QString> sha256HexOfFile(const QString& path, qint64 maxBytes,
                                       platform::UntrustedFile::Links links = platform::UntrustedFile::Links::refuse);

}  // namespace vantle
