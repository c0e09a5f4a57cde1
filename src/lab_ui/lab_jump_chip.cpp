/*
 * Draws a capsule-shaped chip sized to its translated title and turns a press into jumpRequested()
 * with the chip's id. Key, accent and outline opacity are fixed at construction; a language change
 * fetches the title again and with it a new size. Measuring and painting both take their font from
 * titleFont(), so the two agree.
 */
#include "lab_ui/lab_jump_chip.h"

#include "settings/display_preferences_store.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantle {

namespace {
constexpr double kHorizontalPadding = 8;
constexpr double kVerticalPadding = 4;
}  // namespace

LabJumpChip::LabJumpChip(const QString& id, const QString& titleKey, const QColor& accent, double outlineOpacity,
                         QWidget* parent)
    : PressableView(parent), m_id(id), m_titleKey(titleKey), m_accent(accent), m_outlineOpacity(outlineOpacity) {
    setObjectName(QStringLiteral("lab.chip.") + id);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The signal carries the id and not the title, so receivers do not depend on the language.
    setAction([this] { Q_EMIT jumpRequested(m_id); });
    applyLanguage();
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, this,
            &LabJumpChip::applyLanguage);
}

void LabJumpChip::applyLanguage() {
    setText(DisplayPreferencesStore::localized(m_titleKey));
    setAccessibleName(text());
    // The size hint follows the text, so the layout has to ask for it again; a repaint alone would
    // keep the old width.
    updateGeometry();
    update();
}

QColor LabJumpChip::outlineColor() const { return ViewTheme::withOpacity(m_accent, m_outlineOpacity); }

QFont LabJumpChip::titleFont() const { return UIMetrics::of(this).font(FontRole::micro, QFont::DemiBold); }

QSize LabJumpChip::sizeHint() const {
    const QFont font = titleFont();
    // Rounded up so that no fraction is lost: an advance of 30.2 plus 16 of padding gives 46.2, so
    // 47.
    return {int(std::ceil(FittedText::advance(font, text()) + 2 * kHorizontalPadding)),
            int(std::ceil(FittedText::lineHeight(font) + 2 * kVerticalPadding))};
}

void LabJumpChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double half = kOutlineWidth / 2;
    // A pen stroke is centred on its path, so the box is inset by half the stroke, 0.4, to keep
    // the outline inside the widget.
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(QPen(outlineColor(), kOutlineWidth));
    p.drawPath(capsule);
    FittedText::fit(titleFont(), text(), width()).draw(p, rect(), Qt::AlignCenter, m_accent);
}

}  // namespace vantle
