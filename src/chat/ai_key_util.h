#pragma once

#include <QString>

namespace vantle {

// The rules every provider path applies to keys.
class AIKeyUtil {
public:
    // Trimmed, without a leading "bearer " in any letter case.
    static QString normalize(const QString& key);
    static bool isPresent(const QString& key);
    // Present and not the "local" mark of a server enabled without a key.
    static bool hasUsableKey(const QString& key);
    // A key with a control character (a line feed pasted inside it, say) would
    // break the request it goes into: it is refused when saved.
    static bool hasControlCharacters(const QString& key);
    // Whether a failed request means a missing, wrong or rejected key.
    static bool isAuthError(const QString& message, int status);

    static constexpr const char* kLocalMark = "local";
};

}  // namespace vantle
