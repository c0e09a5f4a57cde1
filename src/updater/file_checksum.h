#pragma once

#include <QString>

#include <optional>

namespace vantle {

// The lower-case hex SHA-256 of a file's bytes, read 1 MiB at a time; none
// when it cannot be opened or a read fails.
std::optional<QString> sha256HexOfFile(const QString& path);

}  // namespace vantle
