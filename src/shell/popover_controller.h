#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>

namespace vantle {

class PopoverPanel;

// The popover panel's life: created on its first show, placed at the status
// item, hidden by a click elsewhere, kept for the next show and released only
// at quit. It reports whether it is shown to UIVisibility. Main thread only.
class PopoverController : public QObject {
    Q_OBJECT
public:
    // The page is attached this long after the first show, as the panel settles.
    static constexpr int kContentDelayMs = 80;
    // A click on the item that made the panel lose activation arrives this soon after.
    static constexpr int kClickAwayEchoMs = 300;

    explicit PopoverController(QObject* parent = nullptr);
    ~PopoverController() override;

    // Creates the panel and its page when there is no panel.
    void ensurePanel();
    // Places the panel at the item's rectangle (global coordinates), or at the
    // click point when the desktop gives no rectangle, shows it in front,
    // reports the popover shown and starts watching for clicks elsewhere.
    void showPopover(const QRect& itemRect, const QPoint& clickPoint);
    // Stops watching, hides the panel (kept for the next show) and reports the popover hidden.
    void hidePopover();
    // hidePopover, then releases the panel and its page (at quit).
    void closePopover();
    void removeClickAwayMonitor();

    bool isVisible() const;
    PopoverPanel* menuPanel() const { return m_menuPanel.get(); }
    // The page the panel shows once attached.
    QWidget* popoverHosting() const { return m_popoverHosting.get(); }
    bool isClickAwayMonitorActive() const { return m_clickAwayMonitor; }
    // Whether a click elsewhere hid the panel a moment ago: a click on the
    // item that took the activation from the panel must not open it again.
    bool wasJustClosedByClickAway() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPanelCornerMask();
    // Sizes the panel for the text's size now and places it at the anchor.
    void placePanel();
    void handleClickAway(const QPoint& globalPos);
    void closeAfterClickAway();

    // Declared before the page: the page goes first, leaving the panel it sits in.
    std::unique_ptr<PopoverPanel> m_menuPanel;
    std::unique_ptr<QWidget> m_popoverHosting;
    bool m_clickAwayMonitor = false;
    QRect m_itemRect;
    // What the shown panel is placed at: the item or what stands for it, and the free area.
    QRect m_anchor;
    std::optional<QRect> m_available;
    QElapsedTimer m_sinceClickAway;
};

}  // namespace vantle
