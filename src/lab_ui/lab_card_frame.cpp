#include "lab_ui/lab_card_frame.h"

#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/view_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantle {

LabCardFrame::LabCardFrame(const QString& id, QWidget* card, QWidget* parent)
    : QWidget(parent), m_id(id), m_card(card) {
    setObjectName(QStringLiteral("lab.card.") + id);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(kInset, kInset, kInset, kInset);
    box->setSpacing(0);
    // The card takes the width the page gives it and asks for none: a line of
    // its own (a figure hundreds of digits long, from a stored value or a
    // peer) never widens the page past its window; it is cut at the card.
    QSizePolicy policy = card->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    card->setSizePolicy(policy);
    box->addWidget(card);
    // The appearance mode recolours every card.
    ViewTheme::repaintOnThemeChanges(this);
}

QColor LabCardFrame::fillColor() const {
    return ThemePalette::surface(DisplayPreferencesStore::shared().appearanceMode());
}

QColor LabCardFrame::outlineColor() const {
    return ViewTheme::withOpacity(ThemePalette::stroke(DisplayPreferencesStore::shared().appearanceMode()),
                                  kOutlineOpacity);
}

void LabCardFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the outline so the stroke stays inside the widget.
    const double half = kOutlineWidth / 2;
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kCornerRadius, kCornerRadius);
    p.fillPath(plate, fillColor());
    p.setPen(QPen(outlineColor(), kOutlineWidth));
    p.drawPath(plate);
}

}  // namespace vantle
