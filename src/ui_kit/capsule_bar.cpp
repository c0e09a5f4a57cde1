#include "ui_kit/capsule_bar.h"

#include "ui_kit/vantle_motion.h"
#include "ui_kit/view_theme.h"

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

void CapsuleBar::setPercent(double percent) {
    const double target = fillFraction(percent);
    if (m_hasValue && target == m_target) return;
    const bool animate = m_hasValue && m_owner->isVisible();
    m_hasValue = true;
    m_target = target;
    if (m_animation) m_animation->stop();
    if (!animate) {
        setFraction(target);
        return;
    }
    m_animation =
        VantleMotion::animate(this, m_fraction, target, VantleMotion::smooth(), [this](double f) { setFraction(f); });
}

void CapsuleBar::setFraction(double fraction) {
    m_fraction = fraction;
    // The fill's edge is antialiased: a move below a pixel hardly shows. The
    // easing's last pixel is not worth its frames; the bar ends there.
    constexpr double kPixel = 1.0;
    if (fraction != m_target && m_animation && std::abs(m_target - fraction) * trackWidth() < kPixel) {
        m_animation->stop();
        m_fraction = m_target;
    }
    if (std::abs(m_fraction - m_paintedFraction) * trackWidth() < kPixel && m_fraction != m_target) return;
    m_paintedFraction = m_fraction;
    // Only the bar changes: repaint its track (and the edge's antialiasing).
    if (m_track.isEmpty()) {
        m_owner->update();
    } else {
        m_owner->update(m_track.toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

QPainterPath CapsuleBar::capsule(const QRectF& rect) {
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void CapsuleBar::paint(QPainter& painter, const QRectF& track, const QColor& fill) const {
    if (track != m_track || m_trackPath.isEmpty()) m_trackPath = capsule(track);
    m_track = track;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(m_trackPath, ViewTheme::withOpacity(ViewTheme::stroke(), 0.45));
    const double width = track.width() * std::clamp(m_fraction, 0.0, 1.0);
    if (width > 0) painter.fillPath(capsule(QRectF(track.topLeft(), QSizeF(width, track.height()))), fill);
    painter.restore();
}

}  // namespace vantle
