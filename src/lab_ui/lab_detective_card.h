#pragma once

#include "lab/detective_report.h"

#include <QList>
#include <QWidget>

namespace vantle {

class LabCardHost;
class ProcessMonitor;
class RoleLabel;

// "Why is my computer hot?": the thermal detective's verdict, its evidence
// and its advice, renewed on request and each time the card comes on screen,
// and copied as Markdown.
class LabDetectiveCard : public QWidget {
    Q_OBJECT
public:
    // The report for the clipboard: heading, bullets, suggestion, the version.
    static QString markdown(const DetectiveReport& report);

    LabDetectiveCard(LabCardHost& host, ProcessMonitor& processes, QWidget* parent = nullptr);

    const DetectiveReport& report() const { return m_report; }
    void showReport(const DetectiveReport& report);
    // A report now, and one more half a second later, when the process
    // monitor has had time to publish a fresh list.
    void refresh();
    void copyReport();

    RoleLabel* headlineLabel() const { return m_headline; }
    // The bullet texts shown, in order.
    QStringList shownBullets() const;
    RoleLabel* suggestionLabel() const { return m_suggestion; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    LabCardHost& m_host;
    ProcessMonitor& m_processes;
    DetectiveReport m_report;
    RoleLabel* m_headline;
    QWidget* m_bullets;
    QList<QWidget*> m_bulletRows;
    QList<RoleLabel*> m_bulletTexts;
    RoleLabel* m_suggestion;
};

}  // namespace vantle
