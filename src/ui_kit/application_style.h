#pragma once

namespace vantle {

// The widget application's look: the Fusion style with our own light and dark
// palettes and our focus ring, the palette following the effective appearance (the user's choice
// or, in the system mode, the desktop's) while the program runs. Settings only
// choose the appearance; this applies it to the widgets.
class ApplicationStyle {
public:
    ApplicationStyle() = delete;

    // Main thread, once the QApplication exists; later calls do nothing.
    static void install();
};

}  // namespace vantle
