#pragma once

#include <QFont>

namespace vantle {

// The chat's texts are the system font at fixed sizes, in points on the scale
// the other views use (14 is the application font's size): the font-size
// preset leaves them as they are.
class ChatFont {
public:
    ChatFont() = delete;

    static QFont of(double size, QFont::Weight weight = QFont::Normal);
};

}  // namespace vantle
