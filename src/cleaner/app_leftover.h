#pragma once

#include <QString>

namespace vantle {

// A file or folder an application left in the user's folders. `id` is its path.
struct AppLeftover {
    QString id;
    QString path;
    QString label;  // "Caches", "Preferences", "Application Support" or "Container"
    qint64 bytes = 0;

    bool operator==(const AppLeftover&) const = default;
};

}  // namespace vantle
