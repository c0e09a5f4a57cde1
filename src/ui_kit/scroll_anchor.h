#pragma once

#include <QAbstractAnimation>
#include <QObject>
#include <QPointer>

#include "ui_kit/vantle_motion.h"

class QScrollArea;
class QWidget;

namespace vantle {

// Keeps a widget at the top of a scroll area while the layout above it
// changes (a card that grows as its first readings arrive), until anything
// else moves the page.
class ScrollAnchor : public QObject {
    Q_OBJECT
public:
    explicit ScrollAnchor(QScrollArea* area);

    void hold(QWidget* widget);
    // Scrolls the page to the widget over `motion`, then holds it. Anything
    // else that moves the page meanwhile ends the glide where the page stands.
    void glideTo(QWidget* widget, const VantleMotion::Animation& motion);
    void release();
    QWidget* held() const { return m_widget; }
    bool isGliding() const { return m_glide; }
    // Where the page stands with this widget at its top, as far as it can go.
    int positionFor(QWidget* widget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reapply();
    void moveTo(int position);

    QScrollArea* m_area;
    QPointer<QWidget> m_widget;
    QPointer<QAbstractAnimation> m_glide;
    bool m_applying = false;
};

}  // namespace vantle
