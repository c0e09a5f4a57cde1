#include "ui_kit/capsule_bar.h"

#include "ui_kit/on_screen_watch.h"
#include "ui_kit/vantle_motion.h"
#include "ui_kit/view_theme.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QAbstractAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vantle {

CapsuleBar::CapsuleBar(QWidget* owner) : QObject(owner), m_owner(owner) {}

double CapsuleBar::fillFraction(double percent) {
    if (!std::isfinite(percent)) return 0;
    return std::clamp(percent / 100, 0.0, 1.0);
}

namespace {

// The fill's edge is antialiased: a move below a pixel hardly shows.
constexpr double kBarVisibleMove = 1.0;

}  // namespace

void CapsuleBar::setPercent(double percent) {
    const double target = fillFraction(percent);
    if (m_hasValue && target == m_target) return;
    // A move too small to see lands at once: no frames for it.
    const bool visibleMove = std::abs(target - m_fraction) * trackWidth() >= kBarVisibleMove;
    // Out of view (scrolled away below the fold) nothing is seen to ease.
    const bool animate = m_hasValue && visibleMove && OnScreenWatch::isInView(m_owner);
    m_hasValue = true;
    m_target = target;
    if (m_animation) m_animation->stop();
    if (!animate) {
        setFraction(target);
        return;
    }
    m_animation = VantleMotion::animate(this, m_fraction, target, VantleMotion::smooth(),
                                        [this](double f) { setFraction(f); });
}

void CapsuleBar::setFraction(double fraction) {
    m_fraction = fraction;
    // The easing's last pixel is not worth its frames; the bar ends there.
    if (fraction != m_target && m_animation && std::abs(m_target - fraction) * trackWidth() < kBarVisibleMove) {
        m_animation->stop();
        m_fraction = m_target;
    }
    if (std::abs(m_fraction - m_paintedFraction) * trackWidth() < kBarVisibleMove && m_fraction != m_target) return;
    const double painted = m_paintedFraction;
    m_paintedFraction = m_fraction;
    // Only the fill's end moves: repaint what lies between the two ends.
    if (m_track.isEmpty()) {
        m_owner->update();
    } else {
        m_owner->update(changedArea(m_track, painted, m_fraction));
    }
}

QRect CapsuleBar::changedArea(const QRectF& track, double from, double to) {
    const auto edge = [&](double fraction) { return track.left() + track.width() * std::clamp(fraction, 0.0, 1.0); };
    const double left = edge(std::min(from, to));
    const double right = edge(std::max(from, to));
    // The fill ends in a half disc as wide as the track is high, left of its
    // edge; a fill narrower than that is a capsule of its own from the start.
    QRectF area(left - track.height(), track.top(), right - left + track.height(), track.height());
    if (left < track.left() + track.height()) area.setLeft(track.left());
    return area.toAlignedRect().adjusted(-1, -1, 1, 1);
}

namespace {

// A disc filling a square of `diameter` device pixels, antialiased. Keyed by
// size and colour: a handful of each (the theme's and the load's colours).
const QImage& disc(int diameter, QRgb colour) {
    static QHash<QPair<int, QRgb>, QImage> discs;
    const QPair<int, QRgb> key(diameter, colour);
    auto found = discs.find(key);
    if (found == discs.end()) {
        if (discs.size() > 64) discs.clear();
        QImage image(diameter, diameter, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(colour));
        painter.drawEllipse(QRectF(0, 0, diameter, diameter));
        found = discs.insert(key, image);
    }
    return *found;
}

}  // namespace

void CapsuleBar::fillCapsule(QPainter& painter, const QRectF& rect, const QColor& colour) {
    // An antialiased path this small costs the rasterizer far more than its
    // few pixels: the ends are halves of a cached disc and the middle a plain
    // rectangle, all on whole pixels so that no seam overlaps a translucent colour.
    const int left = qRound(rect.left());
    const int right = qRound(rect.right());
    const int top = qRound(rect.top());
    const int height = qRound(rect.height());
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (height < 1 || right - left < height || painter.transform().isScaling() || ratio != std::floor(ratio)) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsule(rect), colour);
        painter.restore();
        return;
    }
    const int scale = int(ratio);
    const QImage& ends = disc(height * scale, colour.rgba());
    const int head = height / 2;
    const int tail = height - head;
    painter.drawImage(QRect(left, top, head, height), ends, QRect(0, 0, head * scale, height * scale));
    painter.fillRect(QRect(left + head, top, right - left - height, height), colour);
    painter.drawImage(QRect(right - tail, top, tail, height), ends,
                      QRect(head * scale, 0, tail * scale, height * scale));
}

QPainterPath CapsuleBar::capsule(const QRectF& rect) {
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void CapsuleBar::paint(QPainter& painter, const QRectF& track, const QColor& fill) const {
    m_track = track;
    fillCapsule(painter, track, ViewTheme::withOpacity(ViewTheme::stroke(), 0.45));
    const double width = track.width() * std::clamp(m_fraction, 0.0, 1.0);
    if (width > 0) fillCapsule(painter, QRectF(track.topLeft(), QSizeF(width, track.height())), fill);
}

}  // namespace vantle
