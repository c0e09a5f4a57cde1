#pragma once

#include <QPointer>
#include <QWidget>

namespace vantle {

class LabCardHost;
class LabDuelHeader;
class RoleLabel;
class StressDuelPanel;
class StressDuelService;

// Folds the LAN stress duel's panel in and out. Each unfold builds a new
// panel, so a half-typed room code is gone; the duel itself lives in the
// service and runs on while folded.
class LabDuelCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFoldedHint = QStringLiteral("Expand for LAN host/join duel (no cloud).");

    LabDuelCard(LabCardHost& host, StressDuelService& duel, QWidget* parent = nullptr);

    bool showDuel() const { return m_showDuel; }
    void toggleDuel();
    StressDuelPanel* panel() const;
    LabDuelHeader* header() const { return m_header; }

private:
    StressDuelService& m_duel;
    bool m_showDuel = false;
    LabDuelHeader* m_header;
    RoleLabel* m_hint;
    QPointer<StressDuelPanel> m_panel;
};

}  // namespace vantle
