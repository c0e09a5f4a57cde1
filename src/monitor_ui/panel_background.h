#pragma once

class QWidget;

namespace vantle {

// The Monitor tab's columns paint the panel's colour themselves, and every
// widget below fills itself with that inherited colour, so Qt treats each as
// opaque: a row that repaints repaints alone, not the holders and the column
// around it.
class PanelBackground {
public:
    PanelBackground() = delete;

    // The panel colour of the appearance mode on `column`, kept current.
    static void paintColumn(QWidget* column);
    // Every widget below `root` (and `root`) fills with the inherited colour,
    // but for those that paint a background of their own and what they hold.
    static void fillTree(QWidget* root);
    static void fill(QWidget* widget);
    // A widget that paints its own background (a tinted panel): its children
    // are left clear, so the tint shows through them. Set before fillTree.
    static void keepOwnBackground(QWidget* widget);
};

}  // namespace vantle
