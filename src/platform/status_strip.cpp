#include "platform/status_strip.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace vantle::platform {

namespace {
constexpr int kPadding = 6;
constexpr int kSpacing = 4;
constexpr int kMinimumHeight = 24;
}  // namespace

StatusStrip::StatusStrip()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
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
    m_icon = icon;
    update();
}

void StatusStrip::setTitle(const QString& title) {
    if (title == m_title) return;
    m_title = title;
    place();
    update();
}

QSize StatusStrip::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    int width = kPadding + kIconSize + kPadding;
    if (!m_title.isEmpty()) width += kSpacing + metrics.horizontalAdvance(m_title);
    return {width, std::max(kMinimumHeight, metrics.height() + 2 * kSpacing)};
}

void StatusStrip::place() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize size = sizeHint();
    setGeometry(QRect(QPoint(area.right() - size.width() + 1, area.top()), size));
}

void StatusStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    const QRect iconRect(kPadding, (height() - kIconSize) / 2, kIconSize, kIconSize);
    m_icon.paint(&painter, iconRect);
    if (m_title.isEmpty()) return;
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect textRect = rect().adjusted(iconRect.right() + 1 + kSpacing, 0, -kPadding, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
}

void StatusStrip::mouseReleaseEvent(QMouseEvent* event) {
    // Like a menu-bar button: it acts on release, and only over itself.
    if (!rect().contains(event->position().toPoint())) return;
    const QPoint at = event->globalPosition().toPoint();
    if (event->button() == Qt::LeftButton) Q_EMIT leftClicked(at);
    else if (event->button() == Qt::RightButton) Q_EMIT rightClicked(at);
}

void StatusStrip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) place();
    QWidget::changeEvent(event);
}

}  // namespace vantle::platform
