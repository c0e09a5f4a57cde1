/*
 * Lays out a card for one thermal report and keeps its labels in step with the report it holds.
 * The constructor, the show event and the refresh button ask ThermalDetective for a report and
 * pass it to showReport, which stores it in m_report and then fills the headline, bullets and
 * suggestion. Copying reads m_report and does not investigate again, so the clipboard gets the
 * report on the card.
 */
#include "lab_ui/lab_detective_card.h"

#include "foundation/build_channel.h"
#include "lab/thermal_detective.h"
#include "lab_ui/lab_card_host.h"
#include "lab_ui/lab_card_rows.h"
#include "platform/pasteboard.h"
#include "sampling/process_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace vantle {

// Headline "Hot", bullets "A" and "B" and suggestion "Rest" give "# Hot", a blank line, "- A", "-
// B", a blank line, "**Suggestion:** Rest", a blank line and the version in italics. The newline
// that opens the suggestion ends the bullet list; without it Markdown would read the suggestion as
// part of the last bullet.
QString LabDetectiveCard::markdown(const DetectiveReport& report) {
    QString text = QStringLiteral("# ") + report.headline + QStringLiteral("\n\n");
    for (const QString& bullet : report.bullets) text += QStringLiteral("- ") + bullet + QStringLiteral("\n");
    text += QStringLiteral("\n**Suggestion:** ") + report.suggestion;
    text += QStringLiteral("\n\n_Vantle ") + BuildChannel::appVersion() + QStringLiteral("_\n");
    return text;
}

LabDetectiveCard::LabDetectiveCard(LabCardHost& host, ProcessMonitor& processes, QWidget* parent)
    : QWidget(parent), m_host(host), m_processes(processes) {
    auto* column = LabCardRows::column(this);
    auto* header = new QHBoxLayout;
    auto* title = LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.detective")));
    title->setWordWrap(true);
    header->addWidget(title, 1);
    header->addWidget(new MinimalButton(DisplayPreferencesStore::localized(QStringLiteral("lab.detective.refresh")),
                                        [this] { refresh(); }));
    header->addWidget(new MinimalButton(DisplayPreferencesStore::localized(QStringLiteral("lab.detective.copy")),
                                        [this] { copyReport(); }));
    column->addLayout(header);

    m_headline = new RoleLabel(QString(), FontRole::body, QFont::DemiBold, RoleLabel::Tone::custom);
    m_headline->setColor(ThemePalette::orange());
    m_headline->setWordWrap(true);
    column->addWidget(m_headline);

    m_bullets = new QWidget;
    auto* bullets = new QVBoxLayout(m_bullets);
    bullets->setContentsMargins(0, 0, 0, 0);
    bullets->setSpacing(5);
    column->addWidget(m_bullets);

    m_suggestion = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary);
    m_suggestion->setWordWrap(true);
    m_suggestion->setContentsMargins(0, 4, 0, 0);
    column->addWidget(m_suggestion);

    // Has to come last, since showReport writes to the three widgets made above. It also means
    // report() holds a real report before the card is first shown.
    showReport(ThermalDetective::investigate());
}

void LabDetectiveCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The report from the constructor may be old by the time the card appears. Qt also sends a
    // show event when a minimized window is restored, so that renews the report too.
    showReport(ThermalDetective::investigate());
}

void LabDetectiveCard::showReport(const DetectiveReport& report) {
    m_report = report;
    m_headline->setText(report.headline);
    // Rows are kept and reused: a report seldom has more than a handful.
    auto* layout = static_cast<QVBoxLayout*>(m_bullets->layout());
    // The pool grows to the longest report so far and does not shrink: after 3 bullets, a report
    // of 5 adds two rows, and a later one of 2 hides three. Both lists are appended to together,
    // so index i names the same row in each. The layout gives the rows to m_bullets as children,
    // which keeps the stored pointers valid as long as it lives.
    while (m_bulletRows.size() < report.bullets.size()) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(
            new RoleLabel(QStringLiteral("•"), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary), 0,
            Qt::AlignTop);
        auto* text = new RoleLabel(QString(), FontRole::caption);
        text->setWordWrap(true);
        line->addWidget(text, 1, Qt::AlignTop);
        layout->addWidget(row);
        m_bulletRows.append(row);
        m_bulletTexts.append(text);
    }
    for (qsizetype i = 0; i < m_bulletRows.size(); ++i) {
        const bool used = i < report.bullets.size();
        m_bulletTexts[i]->setText(used ? report.bullets[i] : QString());
        m_bulletRows[i]->setVisible(used);
    }
    // Hiding the container as well keeps the column from spending its spacing on an empty block.
    m_bullets->setVisible(!report.bullets.isEmpty());
    m_suggestion->setText(report.suggestion);
}

QStringList LabDetectiveCard::shownBullets() const {
    QStringList shown;
    for (qsizetype i = 0; i < m_bulletRows.size(); ++i) {
        // isHidden() reflects the row's own flag, whereas isVisible() would be false for all rows
        // while the card itself is off screen.
        if (!m_bulletRows[i]->isHidden()) shown.append(m_bulletTexts[i]->text());
    }
    return shown;
}

void LabDetectiveCard::refresh() {
    m_processes.start();
    // With the card as the timer's context, the call is dropped if the card is destroyed within
    // the 500 ms.
    QTimer::singleShot(500, this, [this] { showReport(ThermalDetective::investigate()); });
    showReport(ThermalDetective::investigate());
}

void LabDetectiveCard::copyReport() {
    // The toast appears only if the pasteboard reports success.
    if (platform::Pasteboard::setString(markdown(m_report))) {
        m_host.showToast(DisplayPreferencesStore::localized(QStringLiteral("lab.copied")));
    }
}

}  // namespace vantle
