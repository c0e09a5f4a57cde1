#include "ui_kit/fold_reveal.h"

#include <QAbstractAnimation>
#include <QEvent>
#include <QGraphicsOpacityEffect>

#include <cmath>
#include <utility>

namespace vantle {

FoldReveal::FoldReveal(const VantleMotion::Animation& motion, QWidget* parent)
    : QWidget(parent), m_motionCurve(motion) {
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
    const double target = open ? 1 : 0;
    QAbstractAnimation* motion = nullptr;
    if (isVisible()) {
        motion = VantleMotion::animate(this, m_openness, target, m_motionCurve, [this](double v) { setOpenness(v); });
    }
    if (!motion) {
        setOpenness(target);
        settle();
        return;
    }
    m_motion = motion;
    connect(motion, &QAbstractAnimation::finished, this, [this, motion] {
        if (m_motion == motion) settle();
    });
    setOpenness(m_openness);
}

int FoldReveal::contentHeight(int width) const {
    if (!m_content) return 0;
    const int forWidth = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : -1;
    return forWidth >= 0 ? forWidth : m_content->sizeHint().height();
}

int FoldReveal::shownHeight(int width) const { return int(std::lround(m_openness * contentHeight(width))); }

int FoldReveal::heightForWidth(int width) const { return shownHeight(width); }

QSize FoldReveal::sizeHint() const {
    if (!m_content) return {0, 0};
    const QSize content = m_content->sizeHint();
    return {content.width(), int(std::lround(m_openness * content.height()))};
}

QSize FoldReveal::minimumSizeHint() const { return {m_content ? m_content->minimumSizeHint().width() : 0, 0}; }

void FoldReveal::setOpenness(double openness) {
    const int before = shownHeight(width());
    m_openness = openness;
    if (m_content && m_motion) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_content->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect;
            m_content->setGraphicsEffect(fade);
        }
        fade->setOpacity(openness);
    }
    // A frame that moves nothing on screen asks no layout of the page.
    if (shownHeight(width()) != before) updateGeometry();
}

void FoldReveal::settle() {
    m_motion = nullptr;
    if (m_content) {
        m_content->setGraphicsEffect(nullptr);
        m_content->setVisible(m_open);
    }
    Q_EMIT settled();
}

void FoldReveal::placeContent() {
    if (m_content) m_content->setGeometry(0, 0, width(), contentHeight(width()));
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
