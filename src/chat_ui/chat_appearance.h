#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace vantle {

// The colours the chat's setup views take from the program's theme. They
// stand on the chat's own near-black background in every appearance, so
// they take the dark appearance's surface, stroke and text colours: with
// the light ones their text would be dark on dark.
class ChatAppearance {
public:
    ChatAppearance() = delete;

    static QColor surface();
    static QColor stroke();
    static QPalette palette();
    // Gives the widget and everything under it the dark palette, kept when the
    // program's appearance changes.
    static void apply(QWidget* widget);
};

}  // namespace vantle
