/*
 * Paints one network row without child widgets: interface names at the left, two arrow and rate
 * pairs at the right. refresh turns the monitor's snapshot into m_texts, from which the sizes,
 * frames and painted readings follow. ratesWidth and frames must count the same arrows and gaps,
 * or the rates would no longer end at the right edge.
 */
#include "monitor_ui/network_monitor_row.h"

#include "sampling/hardware_label_mapper.h"
#include "sampling/network_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/accessible_description.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/geometry_change.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantle {
namespace {

const QString kDownArrow = QStringLiteral("↓");
const QString kUpArrow = QStringLiteral("↑");

// NaN and infinity become the dash instead of reaching formatRate.
QString rateText(double mbps) { return std::isfinite(mbps) ? NetworkMonitor::formatRate(mbps) : ReadingText::dash; }

}  // namespace

// The label is mapped from the interface name even without a link; only the detail switches to "No
// link".
NetworkMonitorRow::Texts NetworkMonitorRow::textsFor(const NetworkSnapshot& readings) {
    return {HardwareLabelMapper::interfaceLabel(readings.interfaceName),
            readings.isAvailable ? readings.interfaceName : QStringLiteral("No link"), rateText(readings.downloadMbps),
            rateText(readings.uploadMbps)};
}

double NetworkMonitorRow::spacing(bool compact) { return compact ? 8 : 10; }

double NetworkMonitorRow::groupSpacing(bool compact) { return compact ? 10 : 14; }

NetworkMonitorRow::NetworkMonitorRow(NetworkMonitor& net, QWidget* parent) : QWidget(parent), m_net(net) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&net);
    ViewTheme::follow(this);
    // Both callbacks read m_texts when called, so they give the current readings without being set
    // again.
    AccessibleDescription::describe(
        this, AccessibleDescription::Role::reading, [this] { return m_texts.label + u' ' + m_texts.detail; },
        [this] {
            return AccessibleDescription::nameFor(DisplayPreferencesStore::localized("row.download"),
                                                  m_texts.download) +
                   QStringLiteral(", ") +
                   AccessibleDescription::nameFor(DisplayPreferencesStore::localized("row.upload"), m_texts.upload);
        });
    refresh();
}

void NetworkMonitorRow::refresh() {
    // Stands before the assignment because sizeHint depends on m_texts: a longer rate asks for a
    // wider row.
    const GeometryChange resize(this);
    m_texts = textsFor(m_net.snapshot());
    update();
}

QFont NetworkMonitorRow::labelFont() const { return UIMetrics::of(this).font(FontRole::label); }
QFont NetworkMonitorRow::detailFont() const { return UIMetrics::of(this).font(FontRole::caption); }
QFont NetworkMonitorRow::arrowFont() const { return UIMetrics::of(this).font(FontRole::caption, QFont::DemiBold); }
QFont NetworkMonitorRow::rateFont() const { return UIMetrics::of(this).font(FontRole::label, QFont::Medium); }

double NetworkMonitorRow::ratesWidth() const {
    const double arrows = FittedText::advance(arrowFont(), kDownArrow) + FittedText::advance(arrowFont(), kUpArrow);
    return arrows + 2 * kArrowSpacing + groupSpacing(UIMetrics::of(this).compact) +
           FittedText::advance(rateFont(), m_texts.download) + FittedText::advance(rateFont(), m_texts.upload);
}

NetworkMonitorRow::Frames NetworkMonitorRow::frames() const {
    const bool compact = UIMetrics::of(this).compact;
    const double w = width();
    const double h = height();
    // The rates keep their width while the names keep at least a little room;
    // past that the rates shrink, then are cut.
    const double gap = spacing(compact) * 2 + kMinimumGap;
    // With w 200 and compact, gap is 8 * 2 + 8 = 24 and the rates get at most 140 - 24 = 116.
    // Wanting 100, they get it and the names get 76; wanting 158, they get 116 and the names keep
    // 60, which is 0.3 of the width. The inner max stops the limit going negative in a very narrow
    // row.
    const double rates = std::min(ratesWidth(), std::max(0.0, w * 0.7 - gap));
    const double names = std::max(0.0, w - rates - gap);
    const double labelHeight = FittedText::lineHeight(labelFont());
    const double detailHeight = FittedText::lineHeight(detailFont());
    // Centres both lines as one block: with h 40 and line heights 16 and 12, the label starts at
    // (40 - 16 - 2 - 12) / 2 = 5 and the detail at 23.
    const double namesTop = (h - labelHeight - kNameSpacing - detailHeight) / 2;

    Frames f;
    f.label = QRectF(0, namesTop, names, labelHeight);
    f.detail = QRectF(0, f.label.bottom() + kNameSpacing, names, detailHeight);
    const double downArrow = FittedText::advance(arrowFont(), kDownArrow);
    const double upArrow = FittedText::advance(arrowFont(), kUpArrow);
    // What the two rate texts may use once arrows and gaps are taken off: in the 116 case, with
    // arrows 10 wide, 116 - 20 - 8 - 10 = 78.
    const double rateRoom = std::max(0.0, rates - downArrow - upArrow - 2 * kArrowSpacing - groupSpacing(compact));
    const double downWanted = FittedText::advance(rateFont(), m_texts.download);
    const double upWanted = FittedText::advance(rateFont(), m_texts.upload);
    // Both rates shrink by the same factor: if each wants 60, 78 / 120 = 0.65 leaves each 39. The
    // test avoids dividing by zero when both texts have no width.
    const double share = downWanted + upWanted > 0 ? rateRoom / (downWanted + upWanted) : 0;
    double x = w - rates;
    f.downArrow = QRectF(x, 0, downArrow, h);
    x += downArrow + kArrowSpacing;
    f.download = QRectF(x, 0, downWanted * std::min(1.0, share), h);
    x = f.download.right() + groupSpacing(compact);
    f.upArrow = QRectF(x, 0, upArrow, h);
    x += upArrow + kArrowSpacing;
    f.upload = QRectF(x, 0, upWanted * std::min(1.0, share), h);
    return f;
}

// Counts the same gap as frames and takes the texts at full size.
QSize NetworkMonitorRow::sizeHint() const {
    const double names = std::max(FittedText::advance(labelFont(), m_texts.label),
                                  FittedText::advance(detailFont(), m_texts.detail));
    const double width = names + 2 * spacing(UIMetrics::of(this).compact) + kMinimumGap + ratesWidth();
    return {int(std::ceil(width)),
            int(FittedText::lineHeight(labelFont()) + kNameSpacing + FittedText::lineHeight(detailFont()))};
}

// Width 0 lets a layout make the row narrower than its texts, which frames then shares out; the
// height stays that of both lines.
QSize NetworkMonitorRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

void NetworkMonitorRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Frames f = frames();
    const QColor secondary = ViewTheme::secondaryText(this);
    const QColor primary = ViewTheme::primaryText(this);
    const Qt::Alignment leading = Qt::AlignLeft | Qt::AlignVCenter;
    FittedText::fit(labelFont(), m_texts.label, f.label.width()).draw(painter, f.label, leading, secondary);
    FittedText::fit(detailFont(), m_texts.detail, f.detail.width())
        .draw(painter, f.detail, leading, ViewTheme::withOpacity(secondary, 0.85));
    // The arrows are drawn without fitting, since frames gives them their full width even when the
    // rates shrink.
    FittedText{arrowFont(), kDownArrow}.draw(painter, f.downArrow, leading, ViewTheme::accent());
    FittedText::fit(rateFont(), m_texts.download, f.download.width(), kRateMinimumScale)
        .draw(painter, f.download, leading, primary);
    FittedText{arrowFont(), kUpArrow}.draw(painter, f.upArrow, leading, ThemePalette::green());
    FittedText::fit(rateFont(), m_texts.upload, f.upload.width(), kRateMinimumScale)
        .draw(painter, f.upload, leading, primary);
}

}  // namespace vantle
