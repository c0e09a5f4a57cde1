#pragma once

#include <QString>

namespace vantle::platform {

// The general pasteboard: the desktop's clipboard, as plain text.
class Pasteboard {
public:
    Pasteboard() = delete;

    // Clears the clipboard, then puts the text on it as its one item. True
    // when the clipboard then holds the text; without a GUI application there
    // is no clipboard, nothing happens and the answer is false.
    static bool setString(const QString& text);
};

}  // namespace vantle::platform
