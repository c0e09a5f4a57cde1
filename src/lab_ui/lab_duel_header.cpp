/*
 * Draws and measures a pressable row with a title on the left and a chevron on the right. The
 * action goes to the base class, and the row does not flip its own state: its owner calls
 * setExpanded, which requests a repaint, and paintEvent then picks the chevron.
 */
#include "lab_ui/lab_duel_header.h"

#include "ui_kit/fitted_text.h"
#include "ui_kit/symbol_image.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPainter>

#include <cmath>

namespace vantle {

namespace {
constexpr double kGap = 8;
}  // namespace

LabDuelHeader::LabDuelHeader(const QString& title, std::function<void()> action, QWidget* parent)
    : PressableView(parent) {
    setText(title);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAction(std::move(action));
}

void LabDuelHeader::setExpanded(bool expanded) {
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    update();
}

QString LabDuelHeader::symbolName() const {
    return m_expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
}

QFont LabDuelHeader::titleFont() const { return UIMetrics::of(this).font(FontRole::label, QFont::DemiBold); }

QSize LabDuelHeader::sizeHint() const {
    const QFont font = titleFont();
    // Rounded up, as plain truncation would cut a fraction off the title: an advance of 80.3 gives
    // 80.3 + 8 + 12 = 100.3, so 101.
    return {int(std::ceil(FittedText::advance(font, text()) + kGap + kChevronSize)),
            int(std::ceil(std::max(FittedText::lineHeight(font), kChevronSize)))};
}

// (8 + 12) * 2 = 40 wide whatever the title, so a long title cannot force the card wider;
// paintEvent fits the text to what is left.
QSize LabDuelHeader::minimumSizeHint() const { return {int(kGap + kChevronSize) * 2, sizeHint().height()}; }

void LabDuelHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Below 20 pixels of width the difference turns negative, hence the floor at zero.
    const QRectF titleArea(0, 0, std::max(0.0, width() - kGap - kChevronSize), height());
    FittedText::fit(titleFont(), text(), titleArea.width())
        .draw(painter, titleArea, Qt::AlignLeft | Qt::AlignVCenter, ViewTheme::primaryText(this));
    const QRectF chevron(width() - kChevronSize, (height() - kChevronSize) / 2, kChevronSize, kChevronSize);
    SymbolImage::paint(painter, symbolName(), chevron, ViewTheme::secondaryText(this));
}

}  // namespace vantle
