/*
 * Paints a filled disc across the whole widget, then the sparkle centred over it; the disc must
 * come first or it would cover the symbol.
 */
#include "chat_ui/chat_logo.h"

#include "chat_ui/vantle_cursor.h"
#include "ui_kit/symbol_image.h"

#include <QPainter>

namespace vantle {

ChatLogo::ChatLogo(QWidget* parent) : QWidget(parent) { setFixedSize(kDiameter, kDiameter); }

void ChatLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(VantleCursor::chip());
    painter.drawEllipse(QRectF(rect()));
    // In the 52 pixel square this leaves 15 on each side.
    constexpr double kSymbol = 22;
    SymbolImage::paint(painter, QStringLiteral("sparkle"),
                       QRectF((width() - kSymbol) / 2, (height() - kSymbol) / 2, kSymbol, kSymbol),
                       VantleCursor::textPrimary(), 0.5);
}

}  // namespace vantle
