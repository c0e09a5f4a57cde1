/*
 * Draws one font of the picker as a button with two click targets: the star at the right reports
 * starClicked(), and the rest behaves as an ordinary button. The geometry is computed from the
 * widget's size on each use, and starRect() serves both painting and hit testing, so the star is
 * hit where it is drawn. The current font gets a tinted background, a check mark and a bolder
 * label.
 */
#include "settings_ui/font_choice_row.h"

#include "settings/display_preferences_store.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantle {
namespace {

// A fixed 14 points, whatever the font-size preset.
QFont labelFont(bool current) {
    return UIMetrics::environmentDefault().font(FontRole::body, current ? QFont::DemiBold : QFont::Normal);
}

QString categoryTitle(UIFontCategory category) {
    return DisplayPreferencesStore::localized(QStringLiteral("font.category.") + rawValue(category));
}

// A five-pointed star in the box, filled or outlined.
void paintStar(QPainter& p, const QRectF& box, const QColor& colour, bool filled) {
    // Ten points alternate between the outer and inner radius, 36 degrees apart. The start at
    // minus 90 degrees is the top, since y grows downwards. A box 12 wide gives radii of 6 and
    // 2.7.
    QPainterPath star;
    const QPointF centre = box.center();
    const double outer = box.width() / 2;
    const double inner = outer * 0.45;
    for (int point = 0; point < 10; ++point) {
        const double angle = -M_PI / 2 + point * M_PI / 5;
        const double radius = point % 2 ? inner : outer;
        const QPointF at(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        point == 0 ? star.moveTo(at) : star.lineTo(at);
    }
    star.closeSubpath();
    p.setPen(QPen(colour, 1.2));
    p.setBrush(filled ? QBrush(colour) : Qt::NoBrush);
    p.drawPath(star);
}

}  // namespace

FontChoiceRow::FontChoiceRow(const UIFontCatalog::Choice& choice, bool isCurrent, bool isFavorite, QWidget* parent)
    : QAbstractButton(parent), m_choice(choice), m_isCurrent(isCurrent), m_isFavorite(isFavorite) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(choice.label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ViewTheme::follow(this);
}

// The height mirrors paintEvent(): 7 above, the label, a gap of 2, the category line and 7 below.
// Line heights of 17 and 13 give 46. A change to the vertical layout has to be made in both
// places.
QSize FontChoiceRow::sizeHint() const {
    const double label = QFontMetricsF(labelFont(m_isCurrent)).height();
    const double category = QFontMetricsF(UIMetrics::of(this).font(FontRole::micro)).height();
    return {200, int(std::ceil(7 + label + 2 + category + 7))};
}

// In a row 300 wide and 46 high the star spans 276 to 292 across and 15 to 31 down.
QRectF FontChoiceRow::starRect() const { return QRectF(width() - 8 - 16, height() / 2.0 - 8, 16, 16); }

void FontChoiceRow::mouseReleaseEvent(QMouseEvent* event) {
    // The target reaches 4 beyond the star on each side, making it 24 by 24. The place of the
    // release decides.
    if (event->button() == Qt::LeftButton && starRect().adjusted(-4, -4, 4, 4).contains(event->position())) {
        // Returning without the base class keeps clicked() from firing, so a star click does not
        // also count as a click on the row. The base would have cleared the pressed state, so that
        // is done here.
        setDown(false);
        Q_EMIT starClicked();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void FontChoiceRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    if (m_isCurrent) {
        p.setPen(Qt::NoPen);
        p.setBrush(ViewTheme::withOpacity(accent, 0.14));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const QFont label = labelFont(m_isCurrent);
    const QFont micro = UIMetrics::of(this).font(FontRole::micro);
    const double labelHeight = QFontMetricsF(label).height();
    // The right edge still free for text, moved left as items are placed. At width 300 it starts
    // at 268; the check mark takes 254 to 268 and leaves 246.
    double right = starRect().left() - 8;
    if (m_isCurrent) {
        const QRectF check(right - 14, height() / 2.0 - 7, 14, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(check);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({check.topLeft() + QPointF(4, 7.5), check.topLeft() + QPointF(6.3, 9.8),
                                  check.topLeft() + QPointF(10.3, 4.8)}));
        right = check.left() - 8;
    }
    // The lower bound of zero keeps the width from going negative in a very narrow row.
    const QRectF text(8, 7, std::max(0.0, right - 8), labelHeight);
    p.setFont(label);
    p.setPen(ViewTheme::primaryText(this));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(label).elidedText(m_choice.label, Qt::ElideRight, text.width()));
    p.setFont(micro);
    p.setPen(ViewTheme::secondaryText(this));
    p.drawText(QRectF(8, text.bottom() + 2, text.width(), QFontMetricsF(micro).height()), Qt::AlignLeft,
               categoryTitle(m_choice.category));
    // The inset of 2 shrinks the 16-wide box to 12 and leaves room for the outline, which is drawn
    // half outside the path.
    paintStar(p, starRect().adjusted(2, 2, -2, -2), m_isFavorite ? accent : ViewTheme::secondaryText(this),
              m_isFavorite);
}

}  // namespace vantle
