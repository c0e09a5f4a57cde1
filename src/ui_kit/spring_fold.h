#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractAnimation;
class QGraphicsOpacityEffect;

namespace vantle {

// Opens and closes over one widget on the shared spring: the fold's height
// follows the motion, and the widget fades in while it slides down from the
// fold's top edge (out and up when closing). Shut, the widget is hidden.
// The frames run only while it moves; a change while hidden lands at once.
class SpringFold : public QWidget {
    Q_OBJECT
public:
    SpringFold(QWidget* content, bool open, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    // 0 shut, 1 open; past 1 for a moment as the spring overshoots.
    double openness() const { return m_openness; }
    bool isMoving() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void opennessChanged(double openness);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setOpenness(double openness);
    int contentHeight(int width) const;
    int shownHeight(int contentHeight) const;
    void placeContent();

    QWidget* m_content;
    bool m_open;
    double m_openness;
    QPointer<QAbstractAnimation> m_motion;
    // Only while moving: Qt draws every widget below an effect through the whole window.
    QPointer<QGraphicsOpacityEffect> m_fade;
};

}  // namespace vantle
