#pragma once

#include "tools/speed_test_service.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QProgressBar;
class QVBoxLayout;

namespace vantle {

class MinimalButton;
class RoleLabel;

// The speed test's controls and results, without a frame of its own: the Lab
// tab's speed-test card puts it under its title. Start and cancel with the
// live status, a progress bar, ping, jitter, download and upload, the last
// error, the measuring service and the most recent runs.
class SpeedTestPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRecentLines = 4;
    // A result value shrinks this far before it is cut.
    static constexpr double kValueMinimumScale = 0.7;

    // What the panel shows for a state of the service.
    struct Cell {
        QString label;
        QString value;
        QColor color;  // invalid: the secondary text colour
    };
    struct Display {
        QString buttonTitle;
        QColor buttonTint;
        QString status;
        std::optional<double> progress;  // none: no bar
        QList<Cell> cells;
        std::optional<QString> error;
        QString source;
        QStringList recent;  // empty: no list
    };
    static Display displayFor(const SpeedTestService& service);
    // "HH:mm  23 ms · ↓512.3 · ↑40.1 Mbps", in the user's time zone.
    static QString recentLine(const SpeedTestService::SpeedTestResult& result);

    explicit SpeedTestPanel(SpeedTestService& service = SpeedTestService::shared(), QWidget* parent = nullptr);

private:
    void refresh();

    SpeedTestService& m_service;
    MinimalButton* m_button;
    RoleLabel* m_status;
    QProgressBar* m_progress;
    QList<RoleLabel*> m_cellLabels;
    QList<RoleLabel*> m_cellValues;
    RoleLabel* m_error;
    RoleLabel* m_source;
    QWidget* m_recent;
    QList<RoleLabel*> m_recentLines;
};

}  // namespace vantle
