/*
 * Draws a capsule-shaped button with a symbol and the title of one settings section, tinted with
 * the accent while selected. sizeHint and paintEvent share the padding constants and titleFont, so
 * what is measured is what gets drawn; change them together.
 */
#include "settings_ui/settings_chip.h"

#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/symbol_image.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantle {
namespace {

constexpr double kSymbol = 11;
constexpr double kSpacing = 5;
constexpr double kPadX = 10;
constexpr double kPadY = 7;

AppAppearanceMode mode() { return DisplayPreferencesStore::shared().appearanceMode(); }

}  // namespace

SettingsChip::SettingsChip(SettingsSection section, QWidget* parent) : QAbstractButton(parent), m_section(section) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    retranslate();
    ViewTheme::follow(this);
}

// The width depends on the title, so the layout must be told as well as the painter.
void SettingsChip::retranslate() {
    setText(localizedTitle(m_section));
    setAccessibleName(text());
    updateGeometry();
    update();
}

void SettingsChip::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    // A selected title is set in DemiBold and may be wider, so selection changes the size hint
    // too.
    updateGeometry();
    update();
}

QFont SettingsChip::titleFont() const {
    return UIMetrics::of(this).font(FontRole::caption, m_selected ? QFont::DemiBold : QFont::Normal);
}

QSize SettingsChip::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    // Rounded up so the title is not cut: a title 42.3 wide gives 20 + 11 + 5 + 42.3 = 78.3, so
    // 79.
    return {int(std::ceil(kPadX * 2 + kSymbol + kSpacing + metrics.horizontalAdvance(text()))),
            int(std::ceil(kPadY * 2 + std::max(kSymbol, metrics.height())))};
}

bool SettingsChip::event(QEvent* event) {
    if (ViewTheme::isMetricsChange(event)) updateGeometry();
    return QAbstractButton::event(event);
}

void SettingsChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ViewTheme::accent();
    // The inset is half the 0.5 pen width, which keeps the whole outline inside the widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const double radius = capsule.height() / 2;
    p.setBrush(m_selected ? ViewTheme::withOpacity(accent, 0.14)
                          : ViewTheme::withOpacity(ThemePalette::surface(mode()), 0.35));
    p.setPen(QPen(
        m_selected ? ViewTheme::withOpacity(accent, 0.45) : ViewTheme::withOpacity(ThemePalette::stroke(mode()), 0.35),
        0.5));
    p.drawRoundedRect(capsule, radius, radius);

    const QColor foreground = m_selected ? accent : ViewTheme::secondaryText(this);
    const QRectF content = QRectF(rect()).adjusted(kPadX, kPadY, -kPadX, -kPadY);
    SymbolImage::paint(p, symbolName(m_section),
                       QRectF(content.left(), content.center().y() - kSymbol / 2, kSymbol, kSymbol), foreground, 1);
    p.setFont(titleFont());
    p.setPen(foreground);
    // The title starts 11 + 5 = 16 to the right of the symbol's left edge, the same room sizeHint
    // allows.
    p.drawText(content.adjusted(kSymbol + kSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace vantle
