#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vantle {

// A date as the desktop's records write it: "2024-03-05 10:11:12 +0000",
// "2024-03-05 10:11:12+0000", "2024-03-05T10:11:12+0000", or the internet
// date-time form with or without fractional seconds. The text's offset
// decides; a text without one, or anything else, is no date.
class MetadataDate {
public:
    static std::optional<QDateTime> parse(const QString& text);
};

}  // namespace vantle
