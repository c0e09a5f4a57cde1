#pragma once

namespace vantle {

// The widget application's look: the Fusion style with our own light and dark
// palettes and our focus ring, the palette following the effective appearance (the user's choice
// or, in the system mode, the desktop's) while the program runs. Settings only
// choose the appearance; this applies it to the widgets.
class ApplicationStyle {
public:
    ApplicationStyle() = delete;

    // The style's pixmaps kept for reuse (Qt's pixmap cache), in KiB. Fusion
    // keys them by the palette too, and every appearance or style change
    // makes new palettes: kept at Qt's 10 MiB, the cache filled with pixmaps
    // drawn once, and the panel grew by 12.5 MB over 2,400 tab clicks.
    static constexpr int kPixmapCacheKiB = 2048;

    // Main thread, once the QApplication exists; later calls do nothing.
    static void install();
};

}  // namespace vantle
