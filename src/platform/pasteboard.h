#pragma once

#include <QString>

namespace vantle::platform {

// The general pasteboard: the desktop's clipboard, as plain text.
class Pasteboard {
public:
    Pasteboard() = delete;

    // Clears the clipboard, then puts the text on it as its one item. Without
    // a GUI application there is no clipboard and nothing happens.
    static void setString(const QString& text);
};

}  // namespace vantle::platform
