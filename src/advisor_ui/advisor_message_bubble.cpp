/*
 * Shows one transcript message as selectable, wrapped text on a rounded plate. styleFor turns
 * role, error flag, appearance and accent into colours, and style() feeds it the current
 * preferences. The constructor fixes the text's tone and any custom colour, while the plate's fill
 * is looked up again at each paint.
 */
#include "advisor_ui/advisor_message_bubble.h"

#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/view_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vantle {

AdvisorMessageBubble::Style AdvisorMessageBubble::styleFor(const ChatMessage& message, AppAppearanceMode mode,
                                                           const QColor& accent) {
    // Tested first, so a message flagged as an error is red whatever its role. A role not named
    // here gets the advisor's look.
    if (message.role == QLatin1String("critical") || message.isError) {
        return {ViewTheme::withOpacity(ThemePalette::red(), 0.18), Tone::custom, ThemePalette::red()};
    }
    if (message.role == QLatin1String("warning")) {
        return {ViewTheme::withOpacity(ThemePalette::orange(), 0.15), Tone::custom, ThemePalette::orange()};
    }
    if (message.role == QLatin1String("user")) return {ViewTheme::withOpacity(accent, 0.15), Tone::primary, QColor()};
    return {ThemePalette::surface(mode), Tone::secondary, QColor()};
}

// The base class is built before m_message exists, so the tone comes from the parameter. Tone
// depends on neither appearance nor accent, so placeholders serve for both.
AdvisorMessageBubble::AdvisorMessageBubble(const ChatMessage& message, QWidget* parent)
    : RoleLabel(message.text, FontRole::label, QFont::Normal,
                styleFor(message, AppAppearanceMode::system, QColor()).tone, parent),
      m_message(message) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);  // wrapped text grows as it narrows
    setSizePolicy(policy);
    setWordWrap(true);
    const Style initial = style();
    if (initial.tone == Tone::custom) setColor(initial.text);
}

AdvisorMessageBubble::Style AdvisorMessageBubble::style() const {
    return styleFor(m_message, DisplayPreferencesStore::shared().appearanceMode(),
                    UICustomizationStore::shared().accentColor());
}

QSize AdvisorMessageBubble::sizeHint() const {
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const QString& line : text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // A widest line of 100.2 gives 101 + 20 + 1 = 122: rounded up, padded on both sides, with a
    // spare pixel against early wrapping.
    const int width = int(std::ceil(widest)) + 2 * kPadding + 1;
    return {width, heightForWidth(width)};
}

void AdvisorMessageBubble::paintEvent(QPaintEvent* event) {
    {
        // The enclosing block ends this painter before the base class paints the text, since a
        // widget takes one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half the pen's width, so the outline is not cut off at the edge.
        const QRectF plate = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        QPainterPath shape;
        shape.addRoundedRect(plate, kCornerRadius, kCornerRadius);
        painter.fillPath(shape, style().fill);
        painter.setPen(QPen(ViewTheme::withOpacity(ViewTheme::stroke(), 0.35), 0.5));
        painter.drawPath(shape);
    }
    RoleLabel::paintEvent(event);
}

}  // namespace vantle
