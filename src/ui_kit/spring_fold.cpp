/*
 * Shows one widget through a fold whose height is a fraction of the widget's own, the openness.
 * Setting it open or shut starts a spring motion, or jumps to the end when the fold is not
 * visible; both ways lead through setOpenness, which adjusts the fade, asks the outer layout for a
 * new height and moves the content. The size hints and the content's position derive from the same
 * openness, so they stay in step.
 */
#include "ui_kit/spring_fold.h"

#include "ui_kit/vantle_motion.h"

#include <QAbstractAnimation>
#include <QEvent>
#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

namespace vantle {

SpringFold::SpringFold(QWidget* content, bool open, QWidget* parent)
    : QWidget(parent), m_content(content), m_open(open), m_openness(open ? 1 : 0) {
    // Exactly as high as the motion says, no more.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    content->setParent(this);
    content->setVisible(open);
    placeContent();
}

void SpringFold::setOpen(bool open) {
    if (open == m_open) return;
    m_open = open;
    if (m_motion) m_motion->stop();
    // The content has to be visible before the first opening frame; hiding waits until the closing
    // motion has settled.
    if (open) m_content->show();
    if (!isVisible()) {
        setOpenness(open ? 1 : 0);
        return;
    }
    m_motion = VantleMotion::animate(this, m_openness, open ? 1 : 0, VantleMotion::spring(),
                                     [this](double openness) { setOpenness(openness); });
}

bool SpringFold::isMoving() const { return m_motion && m_motion->state() == QAbstractAnimation::Running; }

void SpringFold::setOpenness(double openness) {
    const double target = m_open ? 1 : 0;
    // The motion's last frame lands on its end but for rounding.
    if (std::abs(openness - target) < 1e-9) openness = target;
    m_openness = openness;
    const bool settled = openness == target;
    if (!settled && !m_fade) {
        m_fade = new QGraphicsOpacityEffect(m_content);
        m_content->setGraphicsEffect(m_fade);
    }
    if (m_fade) {
        if (settled) {
            m_content->setGraphicsEffect(nullptr);  // deletes it
        } else {
            // The spring may swing past 1, which height can follow but opacity cannot.
            m_fade->setOpacity(std::clamp(openness, 0.0, 1.0));
        }
    }
    if (settled && !m_open) m_content->hide();
    updateGeometry();
    placeContent();
    Q_EMIT opennessChanged(openness);
}

int SpringFold::contentHeight(int width) const {
    return m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
}

// An openness of 0.25 over a height of 200 shows 50; a swing below zero gives 0 instead of a
// negative height.
int SpringFold::shownHeight(int contentHeight) const {
    return std::max(0, int(std::lround(m_openness * contentHeight)));
}

QSize SpringFold::sizeHint() const {
    const QSize hint = m_content->sizeHint();
    return {hint.width(), shownHeight(hint.height())};
}

QSize SpringFold::minimumSizeHint() const {
    return {m_content->minimumSizeHint().width(), shownHeight(m_content->sizeHint().height())};
}

bool SpringFold::hasHeightForWidth() const { return m_content->hasHeightForWidth(); }

int SpringFold::heightForWidth(int width) const { return shownHeight(contentHeight(width)); }

void SpringFold::placeContent() {
    // The content keeps its full height and slides: what is not yet shown lies above the top edge.
    const int height = contentHeight(width());
    // At 0.25 and a height of 200 the content sits at y = -150 with its lowest 50 in view. Past 1
    // the value turns negative and the content moves slightly below the top edge.
    const int hidden = int(std::lround((1 - m_openness) * height));
    const QRect place(0, -hidden, width(), height);
    if (m_content->geometry() != place) m_content->setGeometry(place);
}

void SpringFold::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeContent();
}

bool SpringFold::event(QEvent* event) {
    // The content has no layout above it: its new size hint arrives here.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeContent();
    }
    return QWidget::event(event);
}

}  // namespace vantle
