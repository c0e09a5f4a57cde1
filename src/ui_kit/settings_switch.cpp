/*
 * Draws a checkable button with a wrapped label and an optional hint on the left and a switch at
 * the right edge. heightForWidth and paintEvent each work out the same stack of offsets and gaps
 * from labelArea and textHeight, so a change to one needs the same change in the other. Toggling
 * is left to QAbstractButton; here the checked state only picks the track's colour and the knob's
 * side.
 */
#include "ui_kit/settings_switch.h"

#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantle {
namespace {

constexpr double kGap = 12;
// Shared by measuring and drawing, so both wrap at the same words.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

int textHeight(const QFont& font, double width, const QString& text) {
    if (text.isEmpty()) return 0;
    // The height of 1e6 leaves wrapping to the width alone; rounding up keeps the last line from
    // being cut.
    return int(std::ceil(QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), kTextFlags, text).height()));
}

}  // namespace

SettingsSwitch::SettingsSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    ViewTheme::follow(this);
}

void SettingsSwitch::setHint(const QString& hint) {
    m_hint = hint;
    updateGeometry();
    update();
}

void SettingsSwitch::setLabelStyle(FontRole role, QFont::Weight weight, bool secondary) {
    m_role = role;
    m_weight = weight;
    m_secondary = secondary;
    updateGeometry();
    update();
}

QFont SettingsSwitch::labelFont() const { return UIMetrics::of(this).font(m_role, m_weight); }
QFont SettingsSwitch::hintFont() const { return UIMetrics::of(this).font(FontRole::caption); }

QRectF SettingsSwitch::labelArea(int width) const {
    // Text keeps at least 40 points however narrow the widget; minimumSizeHint reserves the same
    // 40.
    return QRectF(0, 0, std::max(40.0, width - kTrackWidth - kGap), 1e6);
}

int SettingsSwitch::heightForWidth(int width) const {
    const double textWidth = labelArea(width).width();
    const double lineHeight = QFontMetricsF(labelFont()).height();
    // A line shorter than the track is moved down by half the difference: 4 points shorter, 2
    // points down.
    int height = int(std::ceil(std::max(0.0, (kTrackHeight - lineHeight) / 2))) +
                 textHeight(labelFont(), textWidth, text());
    if (!m_hint.isEmpty()) height += 2 + textHeight(hintFont(), textWidth, m_hint);
    return std::max(height, int(kTrackHeight));
}

QSize SettingsSwitch::sizeHint() const {
    const int width = int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(text()) + kGap + kTrackWidth));
    // A label that needs 400 points is offered 320 and the height it wraps to there; the hint adds
    // height but no width.
    return {std::min(width, 320), heightForWidth(std::min(width, 320))};
}

QSize SettingsSwitch::minimumSizeHint() const { return {int(kTrackWidth + kGap + 40), int(kTrackHeight)}; }

bool SettingsSwitch::event(QEvent* event) {
    if (ViewTheme::isMetricsChange(event)) updateGeometry();
    return QAbstractButton::event(event);
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ViewTheme::primaryText(this);
    const QColor secondary = ViewTheme::secondaryText(this);
    const double dim = isEnabled() ? 1.0 : 0.45;

    // The switch and the label's first line share a centre line.
    const QRectF textBox = labelArea(width());
    const double lineHeight = QFontMetricsF(labelFont()).height();
    const double textTop = std::max(0.0, (kTrackHeight - lineHeight) / 2);
    p.setFont(labelFont());
    p.setPen(ViewTheme::withOpacity(m_secondary ? secondary : primary, dim));
    const int labelHeight = textHeight(labelFont(), textBox.width(), text());
    p.drawText(QRectF(0, textTop, textBox.width(), labelHeight), kTextFlags, text());
    if (!m_hint.isEmpty()) {
        p.setFont(hintFont());
        p.setPen(ViewTheme::withOpacity(secondary, dim));
        p.drawText(QRectF(0, textTop + labelHeight + 2, textBox.width(), height()), kTextFlags, m_hint);
    }

    const QRectF track(width() - kTrackWidth, std::max(0.0, (lineHeight - kTrackHeight) / 2), kTrackWidth,
                       kTrackHeight);
    const QColor on = ViewTheme::accent();
    p.setPen(Qt::NoPen);
    p.setBrush(ViewTheme::withOpacity(isChecked() ? on : ViewTheme::stroke(), dim));
    p.drawRoundedRect(track, kTrackHeight / 2, kTrackHeight / 2);
    // Two points of track show round the knob, above and below and at the end it rests against.
    const double knob = kTrackHeight - 4;
    const double knobX = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(ViewTheme::withOpacity(QColor(Qt::white), isEnabled() ? 1.0 : 0.7));
    p.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));
}

}  // namespace vantle
