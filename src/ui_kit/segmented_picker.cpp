/*
 * Draws a row of equally wide titles and turns clicks and keys into a selection. segmentRect alone
 * decides where a segment lies, and painting and hit testing both go through it, so they agree at
 * every width. User input calls setCurrentIndex first and emits activated after, so a listener
 * already reads the new index. Fonts are looked up at each use, not kept.
 */
#include "ui_kit/segmented_picker.h"

#include "ui_kit/accessible_description.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantle {
namespace {

constexpr double kPadding = 10;
constexpr double kHeight = 24;

}  // namespace

SegmentedPicker::SegmentedPicker(const QStringList& titles, QWidget* parent) : QWidget(parent), m_titles(titles) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ViewTheme::follow(this);
    AccessibleDescription::describe(
        this, AccessibleDescription::Role::menu, [this] { return accessibleName(); },
        [this] { return m_titles.value(m_current); });
}

void SegmentedPicker::setCurrentIndex(int index) {
    // Any index outside the titles clears the selection: with three titles, 3 and -7 both become
    // -1.
    const int current = (index >= 0 && index < m_titles.size()) ? index : -1;
    if (current == m_current) return;
    m_current = current;
    AccessibleDescription::announce(this);
    update();
}

QFont SegmentedPicker::segmentFont(bool selected) const {
    return UIMetrics::of(this).font(FontRole::caption, selected ? QFont::DemiBold : QFont::Normal);
}

QSize SegmentedPicker::sizeHint() const {
    // Measured in the heavier selected font whichever segment is selected, so the hint stays the
    // same as the selection moves.
    const QFontMetricsF metrics(segmentFont(true));
    double widest = 0;
    for (const QString& title : m_titles) widest = std::max(widest, metrics.horizontalAdvance(title));
    // Each segment gets the widest title's room: three titles, the widest 40, give (40 + 20) * 3 =
    // 180.
    return {int(std::ceil((widest + 2 * kPadding) * m_titles.size())),
            int(std::max(kHeight, std::ceil(metrics.height() + 8)))};
}

QSize SegmentedPicker::minimumSizeHint() const { return {int(m_titles.size() * 36), sizeHint().height()}; }

QRectF SegmentedPicker::segmentRect(int index) const {
    if (m_titles.isEmpty()) return {};
    // Segments shrink with the widget but do not grow past the hint: with three titles and a hint
    // of 180, a width of 120 gives 40 each, and a width of 300 still gives 60 each, leaving the
    // right 120 outside every segment.
    const double segment = std::min<double>(width(), sizeHint().width()) / m_titles.size();
    return QRectF(index * segment, 0, segment, height());
}

int SegmentedPicker::segmentAt(const QPointF& point) const {
    for (int index = 0; index < m_titles.size(); ++index) {
        // contains() counts the edges as inside, so a point on a shared border goes to the lower
        // index.
        if (segmentRect(index).contains(point)) return index;
    }
    return -1;
}

bool SegmentedPicker::event(QEvent* event) {
    if (ViewTheme::isMetricsChange(event)) updateGeometry();
    return QWidget::event(event);
}

// Taken, so the release comes here too.
void SegmentedPicker::mousePressEvent(QMouseEvent* event) { event->accept(); }

void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event) {
    // The release point picks, so dragging off the row before letting go cancels. Clicking the
    // selected segment emits activated again, which a key that changes nothing does not.
    const int index = segmentAt(event->position());
    if (index < 0 || event->button() != Qt::LeftButton) return;
    setCurrentIndex(index);
    Q_EMIT activated(index);
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    const int last = int(m_titles.size()) - 1;
    const int forward = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    int index = m_current;
    switch (event->key()) {
    case Qt::Key_Left: index = m_current < 0 ? last : m_current - forward; break;
    case Qt::Key_Right: index = m_current < 0 ? 0 : m_current + forward; break;
    case Qt::Key_Up: index = m_current < 0 ? last : m_current - 1; break;
    case Qt::Key_Down: index = m_current < 0 ? 0 : m_current + 1; break;
    case Qt::Key_Home: index = 0; break;
    case Qt::Key_End: index = last; break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    // No wrapping round: Down on the last of three asks for 3, is clamped to 2 and emits nothing,
    // yet the key stays accepted.
    index = std::clamp(index, 0, last);
    if (index == m_current || last < 0) return;
    setCurrentIndex(index);
    Q_EMIT activated(index);
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor stroke = ViewTheme::stroke();
    const QRectF track = QRectF(segmentRect(0).topLeft(), segmentRect(int(m_titles.size()) - 1).bottomRight())
                             .adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(stroke, 1));
    p.setBrush(ViewTheme::withOpacity(stroke, 0.25));
    p.drawRoundedRect(track, 6, 6);
    for (int index = 0; index < m_titles.size(); ++index) {
        const QRectF box = segmentRect(index).adjusted(2, 2, -2, -2);
        const bool selected = index == m_current;
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(ViewTheme::withOpacity(ViewTheme::accent(), 0.25));
            p.drawRoundedRect(box, 5, 5);
        }
        const QFont font = segmentFont(selected);
        p.setFont(font);
        p.setPen(selected ? ViewTheme::primaryText(this) : ViewTheme::secondaryText(this));
        p.drawText(box, Qt::AlignCenter, QFontMetricsF(font).elidedText(m_titles[index], Qt::ElideRight, box.width()));
    }
}

}  // namespace vantle
