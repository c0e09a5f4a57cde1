#pragma once

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>

class QColor;
class QPainter;
class QPainterPath;
class QAbstractAnimation;
class QWidget;

namespace vantle {

// The thin load and capacity bar of the rows: a capsule track in the
// appearance's stroke colour at 0.45 opacity and a capsule fill from the
// leading edge. The fill never leaves its track, and a change of its width
// eases with the shared smooth animation (at once while the owner is hidden
// or out of view).
class CapsuleBar : public QObject {
    Q_OBJECT
public:
    static constexpr double kHeight = 4;

    explicit CapsuleBar(QWidget* owner);

    void setPercent(double percent);
    // The share of the track the fill is heading for.
    double targetFraction() const { return m_target; }
    // The share drawn now.
    double fraction() const { return m_fraction; }
    void setFraction(double fraction);

    // Below 0 or not a finite number: empty; above 100: full.
    static double fillFraction(double percent);
    // A capsule: the shorter side is rounded off completely.
    static QPainterPath capsule(const QRectF& rect);
    // Fills a capsule lying on its side (wider than high) on whole pixels.
    static void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& colour);

    void paint(QPainter& painter, const QRectF& track, const QColor& fill) const;
    // What a paint into `track` changes when the fraction moves from `from` to `to`.
    static QRect changedArea(const QRectF& track, double from, double to);

private:
    // In points: the track as last painted, a wide bar's until then.
    double trackWidth() const { return m_track.isEmpty() ? 250 : m_track.width(); }

    QWidget* m_owner;
    double m_target = 0;
    double m_fraction = 0;
    // The fraction the owner last repainted for.
    double m_paintedFraction = 0;
    bool m_hasValue = false;
    // The track as last painted, in the owner.
    mutable QRectF m_track;
    QPointer<QAbstractAnimation> m_animation;
};

}  // namespace vantle
