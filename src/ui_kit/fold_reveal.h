#pragma once

#include "ui_kit/vantle_motion.h"

#include <QAbstractAnimation>
#include <QPointer>
#include <QWidget>

namespace vantle {

// Shows or folds away one widget on a given motion: the fold's height follows
// the motion between none and the widget's own while the widget fades, then
// nothing runs until the next change. The widget keeps its full size
// throughout and the fold clips it, so a frame moves what stands below the
// fold and never lays the widget out again. Folded at rest, the widget is
// hidden.
class FoldReveal : public QWidget {
    Q_OBJECT
public:
    // Where the widget stands while the fold moves.
    enum class Entry {
        inPlace,      // at the top, cut at the fold's bottom edge
        fromTopEdge,  // sliding down from the top edge, its bottom on the fold's
    };

    explicit FoldReveal(const VantleMotion::Animation& motion, Entry entry = Entry::inPlace, QWidget* parent = nullptr);

    // Takes `content`, deleting the one before (null: none); it shows as far
    // as the fold stands open.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Moving while the fold is on screen, at once otherwise.
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    // How much of the content shows: 0 folded, 1 open; past either for a
    // moment on a motion that overshoots.
    double openness() const { return m_openness; }
    bool isMoving() const { return m_motion; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void opennessChanged(double openness);
    // The fold came to rest, open or folded.
    void settled();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int contentHeight(int width) const;
    int shownHeight(int contentHeight) const;
    void setOpenness(double openness);
    void placeContent();
    void settle();

    VantleMotion::Animation m_motionCurve;
    Entry m_entry;
    QPointer<QWidget> m_content;
    bool m_open = false;
    double m_openness = 0;
    QPointer<QAbstractAnimation> m_motion;
};

}  // namespace vantle
