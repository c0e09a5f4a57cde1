#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include <optional>

namespace vantle {

// The popover's window: a frameless tool window of 360 × 580 (more with a
// larger text, less on a small screen, where its page scrolls) that floats over
// other windows and takes no taskbar entry. Where a compositor blends
// translucent windows it has 16-point rounded corners over the window colour
// at 92 %, clipping its content to them; elsewhere it is an opaque rectangle.
// It holds one content widget, the page the popover shows.
class PopoverPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{360, 580};
    // Between the item and the panel, and the least margin to the free area's sides.
    static constexpr int kGap = 8;
    static constexpr int kCornerRadius = 16;
    static constexpr double kBackgroundAlpha = 0.92;

    PopoverPanel();

    // Below this height the panel covers the item rather than shrink further.
    static constexpr int kLeastHeight = 320;

    // The panel's size for text `growth` times as large as the layouts were drawn for.
    static QSize sizeFor(double growth);
    // The frame of a panel of size `wanted` for a status item at `item`
    // (global coordinates) on a screen whose free area is `available` (none:
    // no screen): centred under the item, 8 points below it, 8 points inside
    // the free area's sides; 8 points above the item when it fits there and
    // not below. Never wider or taller than the free area less 8 points
    // each side; where it fits neither below nor above, as tall as the larger
    // room (at least kLeastHeight, covering the item if need be).
    static QRect frameFor(const QRect& item, const std::optional<QRect>& available, QSize wanted = kSize);
    // What stands for the item when the desktop tells only the click point:
    // the point, or, for a click on a panel beside the free area, the stretch
    // from the point to that area's edge, so the popover does not cover the panel.
    static QRect anchorFor(const QPoint& click, const QRect& available);

    bool isRounded() const { return m_rounded; }
    QWidget* content() const { return m_content; }
    // Shows `content` over the whole panel; the caller keeps owning it.
    void setContent(QWidget* content);
    // Gives the content back (without a parent) and forgets it.
    void detachContent();
    // Clips the content to the rounded corners (nothing to clip on an opaque panel).
    void applyCornerMask();

Q_SIGNALS:
    // The panel was active and another window (of any program) took over.
    void activationLost();
    // Escape reached the panel: nothing inside it (a sheet, a menu) took it.
    void escapePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_rounded;
    QWidget* m_content = nullptr;
};

}  // namespace vantle
