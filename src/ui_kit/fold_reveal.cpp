#include "ui_kit/fold_reveal.h"

#include <QAbstractAnimation>
#include <QEvent>
#include <QGraphicsOpacityEffect>

#include <cmath>
#include <utility>

namespace vantle {

FoldReveal::FoldReveal(const VantleMotion::Animation& motion, Entry entry, QWidget* parent)
    : QWidget(parent), m_motionCurve(motion), m_entry(entry) {
    // Exactly as high as the motion says, no more.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FoldReveal::setContent(QWidget* content) {
    if (content == m_content) return;
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        placeContent();
        // Joining a fold in motion: it fades in or out with the rest.
        setOpenness(m_openness);
        content->setVisible(m_open || m_openness > 0);
    }
    updateGeometry();
}

void FoldReveal::setOpen(bool open) {
    if (open == m_open) return;
    m_open = open;
    // Cleared first: a motion stopped on its last frame reports its end, which is no rest now.
    if (QAbstractAnimation* before = std::exchange(m_motion, nullptr)) before->stop();
    if (m_content) m_content->setVisible(true);
    QAbstractAnimation* motion = nullptr;
    if (isVisible()) {
        motion = VantleMotion::animate(this, m_openness, open ? 1 : 0, m_motionCurve,
                                       [this](double openness) { setOpenness(openness); });
    }
    if (!motion) {
        settle();
        return;
    }
    m_motion = motion;
    connect(motion, &QAbstractAnimation::finished, this, [this, motion] {
        if (m_motion == motion) settle();
    });
    // The fade from the first frame drawn.
    setOpenness(m_openness);
}

int FoldReveal::contentHeight(int width) const {
    if (!m_content) return 0;
    const int forWidth = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : -1;
    return forWidth >= 0 ? forWidth : m_content->sizeHint().height();
}

int FoldReveal::shownHeight(int contentHeight) const {
    return int(std::lround(m_openness * contentHeight));
}

int FoldReveal::heightForWidth(int width) const { return shownHeight(contentHeight(width)); }

QSize FoldReveal::sizeHint() const {
    if (!m_content) return {0, 0};
    const QSize content = m_content->sizeHint();
    return {content.width(), shownHeight(content.height())};
}

QSize FoldReveal::minimumSizeHint() const { return {m_content ? m_content->minimumSizeHint().width() : 0, 0}; }

void FoldReveal::setOpenness(double openness) {
    const int before = heightForWidth(width());
    const bool changed = openness != m_openness;
    m_openness = openness;
    if (m_content && m_motion) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_content->graphicsEffect());
        if (!fade) {
            // Only while moving: Qt draws every widget below an effect through the whole window.
            fade = new QGraphicsOpacityEffect;
            m_content->setGraphicsEffect(fade);
        }
        fade->setOpacity(openness);
    }
    if (m_entry == Entry::fromTopEdge) placeContent();
    // A frame that moves nothing on screen asks no layout of the page.
    if (heightForWidth(width()) != before) updateGeometry();
    if (changed) Q_EMIT opennessChanged(openness);
}

void FoldReveal::settle() {
    m_motion = nullptr;
    // The motion's last frame lands on its end but for rounding.
    setOpenness(m_open ? 1 : 0);
    if (m_content) {
        m_content->setGraphicsEffect(nullptr);
        m_content->setVisible(m_open);
    }
    Q_EMIT settled();
}

void FoldReveal::placeContent() {
    if (!m_content) return;
    const int height = contentHeight(width());
    // Sliding, what does not show yet lies above the top edge.
    const int above = m_entry == Entry::fromTopEdge ? int(std::lround((1 - m_openness) * height)) : 0;
    const QRect place(0, -above, width(), height);
    if (m_content->geometry() != place) m_content->setGeometry(place);
}

bool FoldReveal::event(QEvent* event) {
    // The content asked for another size (a row appeared, a text grew).
    if (event->type() == QEvent::LayoutRequest) {
        placeContent();
        updateGeometry();
    }
    return QWidget::event(event);
}

void FoldReveal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeContent();
}

}  // namespace vantle
