/*
 * Draws one application of the list as a clickable row: icon at the left, size at the right, and
 * name above last-opened text in the room between. setApp() stores the record and asks for a
 * repaint; paintEvent() takes everything from that record and from the shared icon cache. The size
 * is measured first, because its width decides how much is left for the two texts, which are
 * elided to fit.
 */
#include "cleaner_ui/app_cleaner_row.h"

#include "cleaner_ui/app_icon_cache.h"
#include "cleaner_ui/cleaner_texts.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"
#include "foundation/visible_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vantle {
namespace {

constexpr double kIcon = 28;
constexpr double kSpacing = 10;
constexpr double kVerticalPadding = 4;

}  // namespace

AppCleanerRow::AppCleanerRow(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ViewTheme::follow(this);
    // A file icon is decoded off the main thread; the row draws again once it is there.
    connect(&AppIconCache::shared(), &AppIconCache::ready, this, [this](const QString& icon) {
        // The cache is shared by all rows and announces each icon to all of them, so a row
        // repaints only for its own.
        if (icon == m_app.icon) update();
    });
}

void AppCleanerRow::setApp(const InstalledApp& app, bool isEnrichingLastUsed) {
    m_app = app;
    m_isEnrichingLastUsed = isEnrichingLastUsed;
    setAccessibleName(VisibleText::of(app.name));
    update();
}

// Rounded up so that a fractional scale does not lose a pixel: 28 at a scale of 1.5 gives 42, and
// at 1.1 it gives 31 rather than 30.8.
int AppCleanerRow::iconSide() const { return int(std::ceil(kIcon * devicePixelRatioF())); }

QString AppCleanerRow::lastOpenedText() const {
    return CleanerTexts::lastOpenedText(m_app, m_isEnrichingLastUsed, QDateTime::currentDateTimeUtc());
}

QString AppCleanerRow::sizeText() const {
    // The ellipsis stands for a size that is not known yet, as opposed to a size of zero.
    return m_app.appBytes ? CleanerTexts::sizeText(*m_app.appBytes) : QStringLiteral("…");
}

QSize AppCleanerRow::sizeHint() const {
    const UIMetrics metrics = UIMetrics::of(this);
    // The 2 is the gap between the two text lines and has to agree with the one in paintEvent().
    // With text 34 high the row becomes 34 + 8 = 42; with small fonts the icon sets the height, 28
    // + 8 = 36.
    const double text = QFontMetricsF(metrics.font(FontRole::label, QFont::Medium)).height() + 2 +
                        QFontMetricsF(metrics.font(FontRole::micro)).height();
    return {200, int(std::ceil(std::max(kIcon, text) + 2 * kVerticalPadding))};
}

bool AppCleanerRow::event(QEvent* event) {
    // The height depends on the fonts, so the layout has to ask for sizeHint() again.
    if (ViewTheme::isMetricsChange(event)) updateGeometry();
    return QAbstractButton::event(event);
}

void AppCleanerRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (isDown()) p.fillRect(rect(), ViewTheme::withOpacity(ViewTheme::stroke(), 0.3));
    const UIMetrics metrics = UIMetrics::of(this);
    double left = 0;
    QPixmap icon = AppIconCache::shared().icon(m_app.icon, iconSide());
    if (!icon.isNull()) {
        // The pixmap is in device pixels; with the ratio set, one of 42 pixels at a scale of 1.5
        // is drawn 28 wide. An icon of another size is centred in its place.
        icon.setDevicePixelRatio(devicePixelRatioF());
        const QSizeF drawn = icon.deviceIndependentSize();
        p.drawPixmap(QPointF((kIcon - drawn.width()) / 2, (height() - drawn.height()) / 2), icon);
    }
    // The place stays while a file icon is decoded: the text does not jump.
    if (!icon.isNull() || AppIconCache::shared().isPending(m_app.icon, iconSide())) left = kIcon + kSpacing;
    const QFont sizeFont = metrics.font(FontRole::caption);
    const QString size = sizeText();
    const double sizeWidth = QFontMetricsF(sizeFont).horizontalAdvance(size);
    p.setFont(sizeFont);
    p.setPen(ViewTheme::secondaryText(this));
    p.drawText(QRectF(width() - sizeWidth, 0, sizeWidth, height()), Qt::AlignRight | Qt::AlignVCenter, size);

    // In a row 300 wide with an icon and a size text of 50, this leaves 300 - 50 - 10 - 38 = 202.
    // A very narrow row would give a negative width, hence the lower limit of zero.
    const double textWidth = std::max(0.0, width() - sizeWidth - kSpacing - left);
    const QFont nameFont = metrics.font(FontRole::label, QFont::Medium);
    const QFont smallFont = metrics.font(FontRole::micro);
    const double nameHeight = QFontMetricsF(nameFont).height();
    const double smallHeight = QFontMetricsF(smallFont).height();
    // Centres the block of both lines and their gap; the second line starts below the first by the
    // same 2.
    const double top = (height() - nameHeight - 2 - smallHeight) / 2;
    const QString name = VisibleText::of(m_app.name);
    p.setFont(nameFont);
    p.setPen(ViewTheme::primaryText(this));
    p.drawText(QRectF(left, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, textWidth));
    p.setFont(smallFont);
    p.setPen(ViewTheme::secondaryText(this));
    p.drawText(QRectF(left, top + nameHeight + 2, textWidth, smallHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(smallFont).elidedText(lastOpenedText(), Qt::ElideRight, textWidth));
}

}  // namespace vantle
