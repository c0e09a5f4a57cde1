#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <memory>

namespace vantle {

// The game overlay: a small strip at the top right of the primary screen that
// shows the live load, temperature and memory over every other window, on
// every workspace. It never takes focus and lets every click through to the
// windows below. One shared instance; the panel is made on the first show and
// kept (hiding only hides it). Main thread only.
class OverlayWindowController {
public:
    static constexpr QSize kSize{280, 64};
    // From the free area's right edge to the panel's left edge, and from its top edge.
    static constexpr int kRightOffset = 296;
    static constexpr int kTopOffset = 16;

    static OverlayWindowController& shared();

    bool isVisible() const;
    // Creates the panel on first use (placed once, then left where it is),
    // starts the GPU monitor and shows the panel in front.
    void show();
    void hide();
    // Hides a shown overlay, shows it otherwise.
    void toggle();

    QWidget* panel() const { return m_panel.get(); }
    // Where a new panel goes on a screen whose free area is `available`.
    static QPoint originFor(const QRect& available);

private:
    OverlayWindowController() = default;

    std::unique_ptr<QWidget> m_panel;
};

}  // namespace vantle
