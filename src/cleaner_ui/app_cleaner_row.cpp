#include "cleaner_ui/app_cleaner_row.h"

#include "cleaner_ui/cleaner_texts.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QIcon>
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
}

QIcon AppCleanerRow::iconFor(const QString& icon) {
    if (icon.isEmpty()) return {};
    if (QDir::isAbsolutePath(icon)) return QFileInfo(icon).isFile() ? QIcon(icon) : QIcon();
    return QIcon::fromTheme(icon);
}

void AppCleanerRow::setApp(const InstalledApp& app, bool isEnrichingLastUsed) {
    const bool iconChanged = app.icon != m_app.icon || m_app.id.isEmpty();
    m_app = app;
    m_isEnrichingLastUsed = isEnrichingLastUsed;
    if (iconChanged) m_icon = iconFor(app.icon);
    setAccessibleName(app.name);
    update();
}

QString AppCleanerRow::lastOpenedText() const {
    return CleanerTexts::lastOpenedText(m_app, m_isEnrichingLastUsed, QDateTime::currentDateTimeUtc());
}

QString AppCleanerRow::sizeText() const {
    return m_app.appBytes ? CleanerTexts::sizeText(*m_app.appBytes) : QStringLiteral("…");
}

QSize AppCleanerRow::sizeHint() const {
    const UIMetrics metrics = UIMetrics::of(this);
    const double text = QFontMetricsF(metrics.font(FontRole::label, QFont::Medium)).height() + 2 +
                        QFontMetricsF(metrics.font(FontRole::micro)).height();
    return {200, int(std::ceil(std::max(kIcon, text) + 2 * kVerticalPadding))};
}

bool AppCleanerRow::event(QEvent* event) {
    if (ViewTheme::isMetricsChange(event)) updateGeometry();
    return QAbstractButton::event(event);
}

void AppCleanerRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (isDown()) p.fillRect(rect(), ViewTheme::withOpacity(ViewTheme::stroke(), 0.3));
    const UIMetrics metrics = UIMetrics::of(this);
    double left = 0;
    if (!m_icon.isNull()) {
        const QRectF iconRect(0, (height() - kIcon) / 2, kIcon, kIcon);
        m_icon.paint(&p, iconRect.toRect());
        left = kIcon + kSpacing;
    }
    const QFont sizeFont = metrics.font(FontRole::caption);
    const QString size = sizeText();
    const double sizeWidth = QFontMetricsF(sizeFont).horizontalAdvance(size);
    p.setFont(sizeFont);
    p.setPen(ViewTheme::secondaryText(this));
    p.drawText(QRectF(width() - sizeWidth, 0, sizeWidth, height()), Qt::AlignRight | Qt::AlignVCenter, size);

    const double textWidth = std::max(0.0, width() - sizeWidth - kSpacing - left);
    const QFont nameFont = metrics.font(FontRole::label, QFont::Medium);
    const QFont smallFont = metrics.font(FontRole::micro);
    const double nameHeight = QFontMetricsF(nameFont).height();
    const double smallHeight = QFontMetricsF(smallFont).height();
    const double top = (height() - nameHeight - 2 - smallHeight) / 2;
    // Outside text: one line, control characters shown as spaces.
    QString name = m_app.name;
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control) c = u' ';
    }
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
