/*
 * Computes the popover's size and position and draws its background. sizeFor() and frameFor() are
 * pure geometry that the caller combines into the window's frame. Whether the panel is rounded is
 * settled once in the constructor, and painting and masking both follow that choice. The content
 * is borrowed: setContent() makes it a child, resizes keep it filling the panel, and
 * detachContent() has to run before the panel is destroyed if the content is to survive.
 */
#include "shell/popover_panel.h"

#include "platform/window_system.h"

#include <QEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

namespace vantle {

namespace {

QPainterPath roundedOutline(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, PopoverPanel::kCornerRadius, PopoverPanel::kCornerRadius);
    return path;
}

}  // namespace

PopoverPanel::PopoverPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_rounded(platform::WindowSystem::hasCompositor()) {
    setWindowTitle(QGuiApplication::applicationDisplayName());
    resize(kSize);
    if (m_rounded) setAttribute(Qt::WA_TranslucentBackground);
}

QSize PopoverPanel::sizeFor(double growth) {
    // Smaller text never shrinks the panel: 0.8 counts as 1 and gives 360 x 580, while 1.25 gives
    // 450 x 725.
    growth = std::max(1.0, growth);
    return {qRound(kSize.width() * growth), qRound(kSize.height() * growth)};
}

// Example: item (1800, 10, 24, 24) and free area (0, 40, 1920, 1040). The top is 10 + 24 + 8 = 42,
// and x = 1812 - 180 = 1632 is pulled back to 1920 - 360 - 8 = 1552. The 1030 below suffice for
// 580, so the frame is (1552, 42, 360, 580).
QRect PopoverPanel::frameFor(const QRect& item, const std::optional<QRect>& available, QSize wanted) {
    const int under = item.y() + item.height() + kGap;
    if (!available) return {QPoint(item.x() + item.width() / 2 - wanted.width() / 2, under), wanted};
    const QRect& area = *available;
    const int areaEnd = area.y() + area.height() - kGap;
    const int width = std::min(wanted.width(), area.width() - 2 * kGap);
    int height = std::min(wanted.height(), area.height() - 2 * kGap);
    int x = item.x() + item.width() / 2 - width / 2;
    x = std::max(x, area.x() + kGap);
    x = std::min(x, area.x() + area.width() - width - kGap);

    const int roomBelow = areaEnd - under;
    const int roomAbove = item.y() - kGap - (area.y() + kGap);
    int y = under;
    if (height <= roomBelow) {
        y = under;
    } else if (height <= roomAbove) {
        y = item.y() - kGap - height;
    } else if (std::max(roomBelow, roomAbove) >= kLeastHeight) {
        // With 400 free below and 350 above, a wanted 580 becomes 400 and goes below; equal rooms
        // also go below.
        height = std::max(roomBelow, roomAbove);
        y = roomBelow >= roomAbove ? under : item.y() - kGap - height;
    } else {
        // The height is already at most the area's less both gaps, so the lower bound cannot
        // exceed the upper one, which std::clamp requires.
        y = std::clamp(under, area.y() + kGap, areaEnd - height);
    }
    return {x, y, width, height};
}

QRect PopoverPanel::anchorFor(const QPoint& click, const QRect& available) {
    if (click.y() < available.top()) return QRect(QPoint(click.x(), click.y()), QPoint(click.x(), available.top() - 1));
    // QRect takes both corners as inclusive: a click at y 1070 under an area ending at 1039 gives
    // y 1040 to 1070, and frameFor() keeps its gap from 1040.
    if (click.y() > available.bottom()) return QRect(QPoint(click.x(), available.bottom() + 1), click);
    return {click, QSize(0, 0)};
}

void PopoverPanel::setContent(QWidget* content) {
    m_content = content;
    content->setParent(this);
    content->setGeometry(rect());
    // setParent() hides a widget, so it has to be shown again.
    content->show();
}

void PopoverPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_content == nullptr) return;
    m_content->setGeometry(rect());
    // The mask was cut for the old size and would clip a grown page.
    applyCornerMask();
}

void PopoverPanel::detachContent() {
    if (m_content == nullptr) return;
    m_content->hide();
    m_content->setParent(nullptr);
    m_content = nullptr;
}

void PopoverPanel::applyCornerMask() {
    if (!m_rounded || m_content == nullptr) return;
    // The translucent background does not clip children; without the mask the page's square
    // corners would stick out.
    m_content->setMask(QRegion(roundedOutline(m_content->rect()).toFillPolygon().toPolygon()));
}

void PopoverPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The same colour whether or not the panel has the focus.
    QColor background = palette().color(QPalette::Active, QPalette::Window);
    if (!m_rounded) {
        painter.fillRect(rect(), background);
        return;
    }
    background.setAlphaF(kBackgroundAlpha);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedOutline(rect()), background);
}

void PopoverPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Q_EMIT escapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverPanel::changeEvent(QEvent* event) {
    // The visibility check keeps a change that arrives once the panel is hidden from counting as a
    // loss.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) Q_EMIT activationLost();
    QWidget::changeEvent(event);
}

}  // namespace vantle
