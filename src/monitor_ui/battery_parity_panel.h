#pragma once

#include "battery/battery_parity_report.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

namespace vantle {

class PlainTextButton;
class RoleLabel;

// The last charge comparison: the verdict with its summary and age, the
// sources' percentages and remaining times side by side, and a copy button.
class BatteryParityPanel : public QWidget {
    Q_OBJECT
public:
    static bool isPass(const BatteryParityReport& report) { return report.percentOK && report.remainingOK; }
    // The comparison lines under the verdict.
    static QStringList linesFor(const BatteryParityReport& report);
    // "2 min. ago"; "last check" without a time.
    static QString ageText(const std::optional<QDateTime>& checkedAt, const QDateTime& now);

    BatteryParityPanel(std::function<void()> onCopy, QWidget* parent = nullptr);

    void setReport(const BatteryParityReport& report);
    QStringList shownTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RoleLabel* m_verdict;
    RoleLabel* m_age;
    QList<RoleLabel*> m_lines;
    PlainTextButton* m_copy;
};

}  // namespace vantle
