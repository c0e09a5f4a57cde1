#include "platform/status_strip.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace vantle::platform {

namespace {
constexpr int kPadding = 6;
constexpr int kSpacing = 4;
constexpr int kMinimumHeight = 24;
}  // namespace

StatusStrip::StatusStrip()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QGuiApplication::applicationDisplayName());
    // Any change of the screens may move the free area's top right corner.
    const auto follow = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &StatusStrip::place);
    };
    for (QScreen* screen : QGuiApplication::screens()) follow(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, follow);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &StatusStrip::place);
    place();
}

void StatusStrip::setIcon(const QIcon& icon) {
    // Every re-render hands in the icon again.
    if (icon.cacheKey() == m_icon.cacheKey()) return;
    m_icon = icon;
    update(iconRect());
}

void StatusStrip::setTitle(const QString& title) {
    if (title == m_text.text()) return;
    m_text.setText(title, font());
    if (sizeHint() != size()) {
        place();
        update();
        return;
    }
    // Digits mostly have one width: a new reading usually changes one word in its place.
    const QRect area = textRect();
    const int left = area.left() + static_cast<int>(std::floor(m_text.changedLeft()));
    const int right = area.left() + static_cast<int>(std::ceil(m_text.changedRight()));
    // Above the bottom line; a glyph may reach into the padding.
    if (right > left) update(QRect(left, 0, right - left, height() - 1) & rect());
}

QSize StatusStrip::sizeHint() const {
    int width = kPadding + kIconSize + kPadding;
    if (!m_text.text().isEmpty()) width += kSpacing + static_cast<int>(std::lround(m_text.width()));
    return {width, std::max(kMinimumHeight, fontMetrics().height() + 2 * kSpacing)};
}

QRect StatusStrip::iconRect() const { return {kPadding, (height() - kIconSize) / 2, kIconSize, kIconSize}; }

QRect StatusStrip::textRect() const {
    // Above the bottom line, from the icon's spacing to the right padding.
    return rect().adjusted(iconRect().right() + 1 + kSpacing, 0, -kPadding, -1);
}

void StatusStrip::place() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize size = sizeHint();
    setGeometry(QRect(QPoint(area.right() - size.width() + 1, area.top()), size));
}

void StatusStrip::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, palette().window());
    // The one-pixel line along the bottom, filled rather than stroked.
    const QRect line(0, height() - 1, width(), 1);
    if (dirty.intersects(line)) painter.fillRect(line, palette().color(QPalette::Mid));
    if (dirty.intersects(iconRect())) m_icon.paint(&painter, iconRect());
    const QRect area = textRect();
    if (m_text.text().isEmpty() || !dirty.intersects(area)) return;
    painter.setPen(palette().color(QPalette::WindowText));
    const qreal top = area.top() + (area.height() + 1 - m_text.height()) / 2;
    m_text.draw(painter, QPointF(area.left(), top), dirty.left() - area.left(), dirty.right() + 1 - area.left());
}

void StatusStrip::mouseReleaseEvent(QMouseEvent* event) {
    // Like a menu-bar button: it acts on release, and only over itself.
    if (!rect().contains(event->position().toPoint())) return;
    const QPoint at = event->globalPosition().toPoint();
    if (event->button() == Qt::LeftButton) Q_EMIT leftClicked(at);
    else if (event->button() == Qt::RightButton) Q_EMIT rightClicked(at);
}

void StatusStrip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        m_text.setText(m_text.text(), font());
        place();
    }
    QWidget::changeEvent(event);
}

}  // namespace vantle::platform
