#pragma once

#include <QString>

#include <optional>

namespace vantle {

// One file name the cleaner builds a path from: never empty, ".", "..", nor
// anything holding "/" or a NUL, nor longer than a file name may be.
class NameComponent {
public:
    static bool isValid(const QString& name);
    // `base` + "/" + `name` when the name is valid, else nothing.
    static std::optional<QString> childPath(const QString& base, const QString& name);
};

}  // namespace vantle
