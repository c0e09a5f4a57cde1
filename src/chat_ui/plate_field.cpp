/*
 * Draws a rounded plate and lays a frameless, transparent line edit on it, so the two look like
 * one field. The edit holds the text, and text() and setText() pass straight through to it. The
 * style given at construction is kept, because its font role and outline opacity are needed again
 * after the constructor has run.
 */
#include "chat_ui/plate_field.h"

#include "chat_ui/chat_appearance.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace vantle {

namespace {
constexpr double kCornerRadius = 8;
}

PlateField::PlateField(const QString& placeholder, const Style& style, QWidget* parent)
    : QWidget(parent), m_style(style) {
    // The width stretches, while the height stays at the layout's hint: the edit's height plus
    // twice the inset, 20 with the default style.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(style.inset, style.inset, style.inset, style.inset);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
    if (style.secret) {
        // Masked, and nothing typed can be copied or dragged out of it.
        m_edit->setEchoMode(QLineEdit::Password);
        m_edit->setContextMenuPolicy(Qt::NoContextMenu);
        m_edit->setDragEnabled(false);
    }
    // The plate shows through; the text keeps the palette's colours.
    QPalette clear = m_edit->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(clear);
    m_edit->setFont(UIMetrics::of(this).font(style.role));
    box->addWidget(m_edit);
}

QString PlateField::text() const { return m_edit->text(); }

void PlateField::setText(const QString& text) {
    if (m_edit->text() != text) m_edit->setText(text);
}

bool PlateField::event(QEvent* event) {
    // The font is a computed copy, so it has to be fetched again for the same role when the
    // metrics change.
    if (ViewTheme::isMetricsChange(event)) m_edit->setFont(UIMetrics::of(this).font(m_style.role));
    return QWidget::event(event);
}

void PlateField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen 1 wide is centred on its path, so the path lies half a pixel inside. On a plate 200
    // wide it runs from 0.5 to 199.5 and the stroke covers 0 to 200, with nothing cut off at the
    // edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, ChatAppearance::surface());
    painter.setPen(QPen(ViewTheme::withOpacity(ChatAppearance::stroke(), m_style.outlineOpacity), 1));
    painter.drawPath(shape);
}

}  // namespace vantle
