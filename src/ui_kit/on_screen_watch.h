#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vantle {

// Whether a widget is on screen: shown, in a shown window, and at least
// `minimumHeight` of it (all of a lower widget) not scrolled out of its
// scroll area, folded away or clipped by an ancestor. Follows the widget's
// and its ancestors' showing, hiding, moves and resizes, and tells a change
// once, at the end of the turn of the event loop that made it. Lives as long
// as its widget.
class OnScreenWatch : public QObject {
    Q_OBJECT
public:
    explicit OnScreenWatch(QWidget* widget, int minimumHeight = 1);

    bool isOnScreen() const { return m_onScreen; }
    // Whether any of `widget` is in view now: shown, and not scrolled out
    // of its scroll area or clipped away by an ancestor. Builds no region:
    // cheap enough to ask at every change of a reading.
    static bool isInView(const QWidget* widget);
    // Looks again now (after a change no event tells of).
    void check();

Q_SIGNALS:
    void onScreenChanged(bool onScreen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchAncestors();
    void checkLater();

    QWidget* m_widget;
    int m_minimumHeight;
    QList<QPointer<QWidget>> m_watched;
    bool m_onScreen = false;
    bool m_checkPending = false;
};

}  // namespace vantle
