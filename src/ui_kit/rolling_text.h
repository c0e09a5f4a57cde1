#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

class QColor;
class QFont;
class QPainter;
class QAbstractAnimation;
class QWidget;

namespace vantle {

// A one-line text whose changes roll in like a counter: the characters that
// changed leave upwards and the new ones come up from below, on the shared
// spring. The owner repaints while it rolls; a text set while the owner is
// hidden or out of view, the first text, and every text while animations are
// off show at once.
class RollingText : public QObject {
    Q_OBJECT
public:
    explicit RollingText(QWidget* owner);

    const QString& text() const { return m_text; }
    // An owner whose frames the new text does not move names `startArea` (in
    // the owner): the roll's start repaints that instead of the whole owner.
    void setText(const QString& text, const QRectF& startArea = QRectF());
    // 0 when a change starts, 1 when it has settled (the spring may pass 1).
    double progress() const { return m_progress; }
    void setProgress(double progress);
    bool isRolling() const;

    // Draws the text fitted into `rect` (see FittedText) at the alignment given.
    void paint(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QFont& font, const QColor& color,
               double minimumScale = 1) const;
    // What a paint into `rect` may touch: a rolling frame draws a little beyond it.
    static QRectF paintedArea(const QRectF& rect) { return rect.adjusted(-2, 0, 2, 0); }
    // What changes from one frame of the last roll painted to the next: the
    // characters that roll, not the head and tail they share. Empty until a roll is painted.
    const QRectF& rollingArea() const { return m_rollingArea; }

private:
    QWidget* m_owner;
    QString m_text;
    QString m_previous;
    double m_progress = 1;
    // The progress the owner last repainted for.
    double m_paintedProgress = 1;
    // How far the texts travel, in points, as last painted (a line's height until then).
    mutable double m_travel = 12;
    mutable QRectF m_rollingArea;
    // Where the text was last painted, in the owner.
    mutable QRectF m_textArea;
    // What the start of the running roll repaints; empty: the whole owner.
    QRectF m_startArea;
    // The running roll's start area waits for its first frame to be repainted.
    bool m_startOwed = false;
    QPointer<QAbstractAnimation> m_animation;
};

}  // namespace vantle
