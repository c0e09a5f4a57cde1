#pragma once

#include "tools/stress_duel_service.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace vantle {

class MinimalButton;
class MonitorRow;
class RoleLabel;

// Hosting, joining and resetting a stress duel, with its status, the room
// code and the two results. The Lab tab shows it inside its duel card. It
// keeps only the text of the room-code field.
class StressDuelPanel : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Stress duel (LAN)");
    static inline const QString kHint = QStringLiteral(
        "Local network only — no cloud. Host on one computer, join with the code on another.");

    // What the panel shows for a state of the service.
    struct Display {
        QString status;
        bool statusIsError = false;
        bool hostEnabled = true;
        bool joinEnabled = true;
        QList<QPair<QString, QString>> rows;  // label, value
        QString winner;                       // empty: no line
    };
    static Display displayFor(const StressDuelService& duel);

    explicit StressDuelPanel(StressDuelService& duel = StressDuelService::shared(), QWidget* parent = nullptr);

    QLineEdit* codeField() const { return m_code; }

private:
    void refresh();

    StressDuelService& m_duel;
    RoleLabel* m_status;
    MinimalButton* m_host;
    QLineEdit* m_code;
    MinimalButton* m_join;
    MinimalButton* m_reset;
    QList<MonitorRow*> m_rows;
    RoleLabel* m_winner;
};

}  // namespace vantle
