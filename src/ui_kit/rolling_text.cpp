#include "ui_kit/rolling_text.h"

#include "ui_kit/fitted_text.h"
#include "ui_kit/on_screen_watch.h"
#include "ui_kit/shaped_text.h"
#include "ui_kit/vantle_motion.h"

#include <QPaintEngine>
#include <QPainter>
#include <QAbstractAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vantle {

namespace {

// What the paint under way may change (its region), in the painter's
// coordinates; empty where it may change anything (a picture, a test).
QRectF repaintedArea(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    const QRegion clip = engine != nullptr ? engine->systemClip() : QRegion();
    if (clip.isEmpty()) return {};
    return painter.deviceTransform().inverted().mapRect(QRectF(clip.boundingRect()));
}

}  // namespace

RollingText::RollingText(QWidget* owner) : QObject(owner), m_owner(owner) {}

void RollingText::setText(const QString& text, const QRectF& startArea) {
    if (text == m_text) return;
    m_startArea = startArea;
    // Out of view (scrolled away below the fold) nothing is seen to roll.
    const bool animate = !m_text.isEmpty() && OnScreenWatch::isInView(m_owner);
    m_previous = m_text;
    m_text = text;
    if (m_animation) m_animation->stop();
    if (!animate) {
        m_progress = 1;
        m_paintedProgress = 1;
        m_startOwed = false;
        m_owner->update();
        return;
    }
    setProgress(0);
    m_animation = VantleMotion::animate(this, 0, 1, VantleMotion::spring(), [this](double p) { setProgress(p); });
}

void RollingText::setProgress(double progress) {
    m_progress = progress;
    // Within half a pixel of rest the spring's long tail is invisible: settle
    // now rather than keep the animation clock and the owner busy.
    constexpr double kHalfPixel = 0.5;
    if (progress != 1 && m_animation && std::abs(1 - progress) * m_travel < kHalfPixel) {
        m_animation->stop();
        m_progress = 1;
    }
    // Repaint once the texts have moved about a pixel, and at both ends.
    constexpr double kVisibleMove = 1.0;
    if (std::abs(m_progress - m_paintedProgress) * m_travel < kVisibleMove && m_progress != 0 && m_progress != 1) {
        return;
    }
    m_paintedProgress = m_progress;
    // In between, only the rolling characters move: repaint just those. A
    // roll ends in the place it was drawn in; its start may move the owner's
    // frames, unless the owner said which area it changes. Then the start
    // shows what is on screen already: its first frame repaints that area
    // (where the characters that roll are found) instead.
    const bool between = m_progress != 0 && m_progress != 1 && !m_rollingArea.isEmpty();
    if (m_progress == 0 && !m_startArea.isEmpty()) {
        m_startOwed = true;
    } else if (m_startOwed) {
        m_startOwed = false;
        m_owner->update(m_startArea.toAlignedRect());
    } else if (between) {
        m_owner->update(m_rollingArea.toAlignedRect());
    } else if (m_progress == 1 && !m_textArea.isEmpty()) {
        m_owner->update(m_textArea.toAlignedRect());
    } else {
        m_owner->update();
    }
}

bool RollingText::isRolling() const { return m_animation && m_animation->state() == QAbstractAnimation::Running; }

void RollingText::paint(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QFont& font,
                        const QColor& color, double minimumScale) const {
    m_textArea = paintedArea(rect);
    const FittedText now = FittedText::fit(font, m_text, rect.width(), minimumScale);
    if (!isRolling() || now.text != m_text) {
        now.draw(painter, rect, alignment, color);
        return;
    }
    const double y = FittedText::baseline(rect, alignment, now.font);
    const double x = FittedText::leftEdge(rect, alignment, now.width());
    painter.save();
    painter.setFont(now.font);
    painter.setPen(color);
    // Only what changed rolls: the common head and tail stay where they are.
    int head = 0;
    while (head < m_text.size() && head < m_previous.size() && m_text[head] == m_previous[head]) ++head;
    int tail = 0;
    while (tail < m_text.size() - head && tail < m_previous.size() - head &&
           m_text[m_text.size() - 1 - tail] == m_previous[m_previous.size() - 1 - tail]) {
        ++tail;
    }
    const QString newMiddle = m_text.mid(head, m_text.size() - head - tail);
    const QString oldMiddle = m_previous.mid(head, m_previous.size() - head - tail);
    const double headWidth = FittedText::advance(now.font, m_text.left(head));
    const double oldX = FittedText::leftEdge(rect, alignment, FittedText::advance(now.font, m_previous));
    const double travel = ShapedText::metrics(now.font).height * 0.8;
    m_travel = travel;
    const double shown = std::clamp(m_progress, 0.0, 1.0);

    const QRectF area = paintedArea(rect);
    const double newMiddleWidth = FittedText::advance(now.font, newMiddle);
    const double oldMiddleWidth = FittedText::advance(now.font, oldMiddle);
    // Glyphs may reach a little beyond their advance.
    constexpr double kOverhang = 2;
    const double rollLeft = std::min(x, oldX) + headWidth - kOverhang;
    const double rollRight = std::max(x + newMiddleWidth, oldX + oldMiddleWidth) + headWidth + kOverhang;
    m_rollingArea = QRectF(rollLeft, area.top(), rollRight - rollLeft, area.height()).intersected(area);
    painter.setClipRect(area);
    // A frame repaints only the characters that roll: the head and tail it
    // shares with the last text lie outside and are left alone.
    const QRectF repainted = repaintedArea(painter);
    const auto reached = [&](double left, double width) {
        return repainted.isEmpty() ||
               repainted.intersects(QRectF(left - kOverhang, area.top(), width + 2 * kOverhang, area.height()));
    };
    if (reached(x, headWidth)) ShapedText::draw(painter, QPointF(x, y), m_text.left(head));
    const QString tailText = m_text.right(tail);
    const double tailLeft = x + headWidth + newMiddleWidth;
    if (reached(tailLeft, FittedText::advance(now.font, tailText))) {
        ShapedText::draw(painter, QPointF(tailLeft, y), tailText);
    }
    const double opacity = painter.opacity();
    painter.setOpacity(opacity * (1 - shown));
    ShapedText::draw(painter, QPointF(oldX + headWidth, y - travel * m_progress), oldMiddle);
    painter.setOpacity(opacity * shown);
    ShapedText::draw(painter, QPointF(x + headWidth, y + travel * (1 - m_progress)), newMiddle);
    painter.restore();
}

}  // namespace vantle
