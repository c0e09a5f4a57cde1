/*
 * Builds a small fixed-size window whose bar is either busy or filled to a share of a known total.
 * The bar's range is the state itself: 0 to 0 means busy, 0 to 1000 means measured, and the
 * getters read it back instead of keeping a flag. Calls may switch between the two in either
 * order.
 */
#include "updater_ui/update_progress_panel.h"

#include "ui_kit/view_theme.h"
#include "updater/update_checker.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vantle {
namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 132;
constexpr int kInset = 16;

QFont systemFont(double points, QFont::Weight weight) {
    QFont font;
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

}  // namespace

QString UpdateProgressPanel::fetchingText(const QString& version) {
    return QStringLiteral("Fetching ") + version + QStringLiteral(" from ") + UpdateChecker::productPageText();
}

UpdateProgressPanel::UpdateProgressPanel(const QString& version, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setWindowTitle(QStringLiteral("Vantle Update"));
    // Showing the panel leaves the keyboard focus in the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Downloading update…"), this);
    title->setFont(systemFont(13, QFont::DemiBold));
    m_detail = new QLabel(fetchingText(version), this);
    // A version text that contains markup is shown literally.
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setFont(systemFont(11, QFont::Normal));
    QPalette tone = m_detail->palette();
    tone.setColor(QPalette::WindowText, ViewTheme::secondaryText(this));
    m_detail->setPalette(tone);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    // 360 - 2 * 16 = 328 pixels, the full width between the margins.
    m_bar->setFixedSize(kWidth - 2 * kInset, 8);
    m_bar->setRange(0, 0);
    column->addWidget(title);
    column->addWidget(m_detail);
    column->addWidget(m_bar);
    column->addStretch(1);
}

void UpdateProgressPanel::setProgress(qint64 done, qint64 total, const QString& detail) {
    // With a total of zero or less the bar stays as it was, busy or measured, and only the text
    // changes; this also avoids a division by zero.
    if (total >= 1) {
        // The bar counts in permille: QProgressBar takes int, a download may pass 2 GiB.
        m_bar->setRange(0, 1000);
        // Multiplying first keeps the fraction in integer arithmetic: 512 of 2048 gives 250. The
        // cap holds the bar at 1000 when done runs past total.
        m_bar->setValue(int(std::min<qint64>(1000, done * 1000 / total)));
    }
    m_detail->setText(detail);
}

void UpdateProgressPanel::setIndeterminate(const QString& detail) {
    m_bar->setRange(0, 0);
    m_detail->setText(detail);
}

QString UpdateProgressPanel::detailText() const { return m_detail->text(); }
bool UpdateProgressPanel::isIndeterminate() const { return m_bar->maximum() == 0; }
// The division drops the remainder, so 256 permille reads as 25; -1 stands for a busy bar.
int UpdateProgressPanel::percent() const { return isIndeterminate() ? -1 : m_bar->value() / 10; }

}  // namespace vantle
