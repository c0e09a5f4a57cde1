/*
 * Keeps an overlay stretched over its parent and one content widget centred in it. A resize of the
 * parent arrives through the event filter and changes the overlay's geometry, and the resize that
 * follows places the content again; a layout request from the content goes straight to placement.
 * Escape and backdrop presses only emit a signal, so closing is left to whoever listens.
 */
#include "ui_kit/sheet_overlay.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vantle {

// An area 300 wide with a margin of 12 and a maximum of 400 gives a width of 276 at x = 12; an
// area narrower than its two margins gives 0 instead of a negative size.
QRect SheetOverlay::placement(const QSize& area, int preferredHeight, const Style& style) {
    const int width = std::max(0, std::min(style.maximumWidth, area.width() - 2 * style.margin));
    const int height = std::max(0, std::min(preferredHeight, area.height() - 2 * style.margin));
    return {(area.width() - width) / 2, (area.height() - height) / 2, width, height};
}

SheetOverlay::SheetOverlay(QWidget* content, const Style& style, QWidget* parent)
    : QWidget(parent), m_content(content), m_style(style) {
    setFocusPolicy(Qt::StrongFocus);
    content->setParent(this);
    auto* shadow = new QGraphicsDropShadowEffect(content);
    shadow->setColor(QColor(0, 0, 0, 102));
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    content->setGraphicsEffect(shadow);
    parent->installEventFilter(this);
    content->installEventFilter(this);
    setGeometry(parent->rect());
    raise();
    show();
    // Key presses go to the focused widget, so Escape needs the focus here.
    setFocus(Qt::PopupFocusReason);
}

bool SheetOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // The content's rows changed: its height may have.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) placeContent();
    return QWidget::eventFilter(watched, event);
}

void SheetOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_style.dismissOnEscape) {
        Q_EMIT dismissRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SheetOverlay::mousePressEvent(QMouseEvent* event) {
    // Presses inside the content never arrive here; every other one is on the backdrop.
    if (m_style.dismissOnBackdropTap && event->button() == Qt::LeftButton) Q_EMIT dismissRequested();
    // Accepting keeps the press from travelling on to the covered parent, even when it dismisses
    // nothing.
    event->accept();
}

void SheetOverlay::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), m_style.backdrop); }

void SheetOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeContent();
}

void SheetOverlay::placeContent() {
    if (!m_content) return;
    const int width = std::min(m_style.maximumWidth, this->width() - 2 * m_style.margin);
    const int preferred = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                         : m_content->sizeHint().height();
    m_content->setGeometry(placement(size(), preferred, m_style));
}

}  // namespace vantle
