/*
 * Draws a checkable-looking category button whose size follows its title. The same font function
 * feeds both measuring and painting, so the two agree, and a change of selection or metrics asks
 * the layout to measure again.
 */
#include "settings_ui/font_category_chip.h"

#include "settings/display_preferences_store.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPainter>

#include <cmath>

namespace vantle {
namespace {

// Used by both sizeHint() and paintEvent(); a padding changed in just one of them would clip the
// title or set it loosely.
constexpr double kCategoryPadX = 8;
constexpr double kCategoryPadY = 4;
constexpr double kRadius = 6;

}  // namespace

FontCategoryChip::FontCategoryChip(UIFontCategory category, QWidget* parent)
    : QAbstractButton(parent), m_category(category) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The title is looked up once, here, from a key such as "font.category.serif".
    setText(DisplayPreferencesStore::localized(QStringLiteral("font.category.") + rawValue(category)));
    setAccessibleName(text());
    ViewTheme::follow(this);
}

void FontCategoryChip::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    // The selected title is semi-bold and may need another width, so a repaint alone would not do.
    updateGeometry();
    update();
}

QFont FontCategoryChip::titleFont() const {
    return UIMetrics::of(this).font(FontRole::micro, m_selected ? QFont::DemiBold : QFont::Normal);
}

// Rounded up so that a fraction is not cut off: a title 41.3 wide gives 16 + 41.3 = 57.3, hence
// 58.
QSize FontCategoryChip::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    return {int(std::ceil(kCategoryPadX * 2 + metrics.horizontalAdvance(text()))),
            int(std::ceil(kCategoryPadY * 2 + metrics.height()))};
}

bool FontCategoryChip::event(QEvent* event) {
    if (ViewTheme::isMetricsChange(event)) updateGeometry();
    return QAbstractButton::event(event);
}

void FontCategoryChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = ViewTheme::secondaryText(this);
    p.setPen(Qt::NoPen);
    p.setBrush(m_selected ? ViewTheme::withOpacity(palette().color(QPalette::Highlight), 0.25)
                          : ViewTheme::withOpacity(secondary, 0.12));
    p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.setFont(titleFont());
    p.setPen(m_selected ? ViewTheme::primaryText(this) : secondary);
    p.drawText(QRectF(rect()).adjusted(kCategoryPadX, kCategoryPadY, -kCategoryPadX, -kCategoryPadY), Qt::AlignCenter, text());
}

}  // namespace vantle
