#pragma once

#include <QObject>
#include <QPointer>

namespace vantle {

class FocusRing;

// Watches the whole application for what the focus ring and the keyboard
// need: where the focus goes and why (a control the keyboard reaches is
// scrolled into view in every page around it), clicks, the focused
// control's moves, and Return on a focused button.
class KeyboardFocus : public QObject {
    Q_OBJECT
public:
    static KeyboardFocus& shared();
    const FocusRing* ring() const { return m_ring; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardFocus();
    void showRingOn(QWidget* widget);
    void hideRing();

    bool m_byKeyboard = false;
    QPointer<FocusRing> m_ring;
};

}  // namespace vantle
