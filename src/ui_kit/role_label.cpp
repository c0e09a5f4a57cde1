#include "ui_kit/role_label.h"

#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantle {

RoleLabel::RoleLabel(const QString& text, FontRole role, QFont::Weight weight, Tone tone, QWidget* parent)
    : QLabel(text, parent), m_role(role), m_weight(weight), m_tone(tone) {
    setTextFormat(Qt::PlainText);
    applyStyle();
}

void RoleLabel::setColor(const QColor& color) {
    if (m_tone == Tone::custom && m_color == color) return;
    m_tone = Tone::custom;
    m_color = color;
    applyStyle();
}

void RoleLabel::setTone(Tone tone) {
    if (m_tone == tone) return;
    m_tone = tone;
    applyStyle();
}

QColor RoleLabel::color() const {
    // The label's own palette holds its colour: the tones come from above it.
    const QWidget* above = parentWidget();
    QColor base;
    switch (m_tone) {
    case Tone::primary:
        base = above ? ViewTheme::primaryText(above) : QApplication::palette().color(QPalette::WindowText);
        break;
    case Tone::secondary:
        base = above ? ViewTheme::secondaryText(above) : QApplication::palette().color(QPalette::PlaceholderText);
        break;
    case Tone::custom: base = m_color; break;
    }
    return ViewTheme::withOpacity(base, m_opacity);
}

void RoleLabel::setOpacity(double opacity) {
    m_opacity = opacity;
    applyStyle();
}

void RoleLabel::setElided(bool elided) {
    m_elided = elided;
    setWordWrap(false);
    updateGeometry();
    update();
}

void RoleLabel::setMinimumScale(double scale) {
    m_minimumScale = scale;
    update();
}

FittedText RoleLabel::shownText() const {
    return FittedText::fit(font(), text(), contentsRect().width(), m_minimumScale);
}

void RoleLabel::setRole(FontRole role, QFont::Weight weight) {
    m_role = role;
    m_weight = weight;
    applyStyle();
}

QSize RoleLabel::minimumSizeHint() const {
    const QSize hint = QLabel::minimumSizeHint();
    return m_elided ? QSize(0, hint.height()) : hint;
}

bool RoleLabel::event(QEvent* event) {
    // Polish, show: the label may have joined its reader's tree after its last change.
    if (ViewTheme::isMetricsChange(event) || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::Polish || event->type() == QEvent::Show) {
        applyStyle();
    }
    const bool handled = QLabel::event(event);
    // However the font came (its own or one handed down), a reading keeps the size of its text in it.
    if (event->type() == QEvent::FontChange && m_reading) fixToText();
    return handled;
}

void RoleLabel::paintEvent(QPaintEvent* event) {
    if (!m_elided) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    if (m_minimumScale < 1) {
        shownText().draw(painter, area, alignment(), palette().color(QPalette::WindowText));
        return;
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

void RoleLabel::setReading(const QString& text, int width, const QString& widest) {
    // Most samples repeat most readings: nothing to measure again.
    if (m_reading && width == m_readingWidth && widest == m_readingWidest && text == this->text()) return;
    m_reading = true;
    m_readingWidth = width;
    m_readingWidest = widest;
    // While the size is fixed, QLabel's own change asks no layout again.
    if (text != this->text()) setText(text);
    fixToText();
}

QSize RoleLabel::textSize() const {
    // As QLabel measures plain text, but not held at the fixed size as its hint
    // is. A reading is one line, measured again every sample: its width comes
    // from the kept widths rather than a layout of its own.
    const QString& shown = this->text();
    const QRect text = shown.contains(u'\n')
                           ? fontMetrics().boundingRect(QRect(0, 0, 2000, 2000),
                                                        int(alignment() & Qt::AlignHorizontal_Mask), shown)
                           : QRect(0, 0, int(std::ceil(FittedText::advance(font(), shown))), 0);
    const QMargins frame = contentsMargins();
    const int extra = 2 * margin();
    // An empty reading keeps the height of a line, as a label does.
    const int height = std::max(text.height(), fontMetrics().height());
    return {text.width() + frame.left() + frame.right() + extra, height + frame.top() + frame.bottom() + extra};
}

void RoleLabel::fixToText() {
    const QSize hint = textSize();
    int width = m_readingWidth > 0 ? m_readingWidth : hint.width();
    if (!m_readingWidest.isEmpty()) {
        width = std::max(width, int(std::ceil(FittedText::advance(font(), m_readingWidest))));
    }
    const QSize wanted(width, hint.height());
    if (minimumSize() != wanted || maximumSize() != wanted) setFixedSize(wanted);
}

void RoleLabel::applyStyle() {
    const QFont wanted = UIMetrics::of(this).font(m_role, m_weight);
    if (font() != wanted) {
        setFont(wanted);  // its FontChange sizes a reading again
    }
    // The palette's own change event would come back here: set it only when it differs.
    const QColor colour = color();
    if (palette().color(QPalette::WindowText) != colour) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, colour);
        setPalette(p);
    }
}

}  // namespace vantle
