/*
 * Shows one battery report as a verdict, its age and up to three comparison lines. setReport() is
 * the entry point: it writes into labels that the constructor made once, using the static
 * linesFor() and ageText(), which depend on their arguments alone. The panel keeps no copy of the
 * report, so shownTexts() reads back from the labels.
 */
#include "monitor_ui/battery_parity_panel.h"

#include "monitor_ui/panel_background.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/role_label.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantle {
namespace {

// A missing value becomes a dash, so the other sources keep their places in the line.
QString percent(std::optional<int> value) { return value ? QString::number(*value) + u'%' : QStringLiteral("—"); }
QString minutes(std::optional<int> value) { return value ? QString::number(*value) : QStringLiteral("—"); }

}  // namespace

// Returns two lines, or three when the report has a health value. The iops fields are printed
// under the UPower label.
QStringList BatteryParityPanel::linesFor(const BatteryParityReport& r) {
    QStringList lines{
        QStringLiteral("UPower ") + percent(r.iopsPercent) + QStringLiteral(" · pmset ") + percent(r.pmsetPercent) +
            QStringLiteral(" · profiler ") + percent(r.profilerSoC) + QStringLiteral(" · Vantle ") +
            QString::number(r.kelvasPercent) + u'%',
        QStringLiteral("rem UPower ") + minutes(r.iopsRemainingMin) + QStringLiteral(" · pmset ") +
            minutes(r.pmsetRemainingMin) + QStringLiteral(" · Vantle ") + minutes(r.kelvasRemainingMin) +
            QStringLiteral(" min"),
    };
    if (r.profilerHealth) lines << QStringLiteral("System settings max capacity: ") + percent(r.profilerHealth);
    return lines;
}

QString BatteryParityPanel::ageText(const std::optional<QDateTime>& checkedAt, const QDateTime& now) {
    if (!checkedAt) return QStringLiteral("last check");
    // A check time later than now, as after a clock change, counts as 0 seconds instead of giving
    // a negative age.
    const qint64 seconds = std::max<qint64>(0, checkedAt->secsTo(now));
    if (seconds < 60) return QStringLiteral("%1 sec. ago").arg(seconds);
    // Integer division rounds down: 119 seconds read "1 min. ago", and 3599 still read "59 min.
    // ago".
    if (seconds < 3600) return QStringLiteral("%1 min. ago").arg(seconds / 60);
    if (seconds < 86400) return QStringLiteral("%1 hr. ago").arg(seconds / 3600);
    // 200000 seconds give 2 and "days"; 86400 give 1 and "day".
    const qint64 days = seconds / 86400;
    return QStringLiteral("%1 %2 ago").arg(days).arg(days == 1 ? QStringLiteral("day") : QStringLiteral("days"));
}

BatteryParityPanel::BatteryParityPanel(std::function<void()> onCopy, QWidget* parent) : QWidget(parent) {
    PanelBackground::keepOwnBackground(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    // These labels are made without a parent; adding the row to the column, which is this widget's
    // layout, makes them its children.
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    m_verdict = new RoleLabel(QString(), FontRole::caption, QFont::DemiBold, RoleLabel::Tone::custom);
    m_age = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
    head->addWidget(m_verdict);
    head->addWidget(m_age);
    head->addStretch(1);
    column->addLayout(head);
    // Three labels match the most linesFor() can return. A further line there needs one more here,
    // as setReport() fills only the labels that exist.
    for (int i = 0; i < 3; ++i) {
        m_lines.append(new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary));
        m_lines.last()->setWordWrap(true);
        column->addWidget(m_lines.last());
    }
    m_copy = new PlainTextButton(QStringLiteral("Copy parity report"), FontRole::caption, std::move(onCopy));
    m_copy->setWeight(QFont::DemiBold);
    // Passed as a function, so the accent colour is looked up when the tint is asked for and not
    // fixed here.
    m_copy->setTint([] { return UICustomizationStore::shared().accentColor(); });
    column->addWidget(m_copy);
    ViewTheme::repaintOnThemeChanges(this);
}

void BatteryParityPanel::setReport(const BatteryParityReport& report) {
    const bool pass = isPass(report);
    m_verdict->setText((pass ? QStringLiteral("✓ ") : QStringLiteral("⚠ ")) + report.summary);
    m_verdict->setColor(pass ? ThemePalette::green() : ThemePalette::orange());
    // The age is worked out here and stands until the next call.
    m_age->setText(ageText(report.checkedAt, QDateTime::currentDateTimeUtc()));
    const QStringList lines = linesFor(report);
    for (int i = 0; i < m_lines.size(); ++i) {
        // Hides a label left over from a longer report, so its old text does not stay on screen.
        m_lines[i]->setVisible(i < lines.size());
        if (i < lines.size()) m_lines[i]->setText(lines[i]);
    }
}

QStringList BatteryParityPanel::shownTexts() const {
    QStringList out{m_verdict->text(), m_age->text()};
    for (RoleLabel* line : m_lines) {
        // isHidden() is true for a line that setReport() switched off, but not for one whose panel
        // is merely off screen, so the texts can be read before the panel is shown.
        if (!line->isHidden()) out << line->text();
    }
    return out;
}

void BatteryParityPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, ViewTheme::withOpacity(ViewTheme::primaryText(this), 0.04));
}

}  // namespace vantle
