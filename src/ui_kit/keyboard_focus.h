#pragma once

#include <QObject>
#include <QPointer>

namespace vantle {

class FocusRing;

// Watches the whole application for what the focus ring and the keyboard
// need: where the focus goes and why (a control the keyboard reaches is
// scrolled into view in every page around it), clicks, the focused
// control's moves, and Return on a focused button. Installed once for the
// whole application, so no control can leave the focus ring out.
class KeyboardFocus : public QObject {
    Q_OBJECT
public:
    // Main thread, once the QApplication exists; later calls do nothing.
    static void install();
    // The focus ring on screen now, if one shows (for tests).
    static const FocusRing* shownRing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static KeyboardFocus& shared();
    KeyboardFocus();
    void showRingOn(QWidget* widget);
    void hideRing();

    bool m_byKeyboard = false;
    QPointer<FocusRing> m_ring;
};

}  // namespace vantle
