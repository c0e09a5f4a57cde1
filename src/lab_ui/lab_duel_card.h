#pragma once

#include <QPointer>
#include <QWidget>

namespace vantle {

class FoldReveal;
class LabCardHost;
class LabDuelHeader;
class StressDuelPanel;
class StressDuelService;

// Folds the LAN stress duel's panel in and out: the hint and the panel trade
// places, each on an eased fold of its own, the two moving together. Each
// unfold builds a new panel, so a half-typed room code is gone; a folded
// panel is dropped once its fold has closed over it. The duel itself lives
// in the service and runs on while folded.
class LabDuelCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFoldedHint = QStringLiteral("Expand for LAN host/join duel (no cloud).");

    LabDuelCard(LabCardHost& host, StressDuelService& duel, QWidget* parent = nullptr);

    bool showDuel() const { return m_showDuel; }
    void toggleDuel();
    // The panel on the card, also while it folds away.
    StressDuelPanel* panel() const;
    LabDuelHeader* header() const { return m_header; }
    FoldReveal* hintFold() const { return m_hintFold; }
    FoldReveal* panelFold() const { return m_panelFold; }

private:
    StressDuelService& m_duel;
    bool m_showDuel = false;
    LabDuelHeader* m_header;
    FoldReveal* m_hintFold;
    FoldReveal* m_panelFold;
};

}  // namespace vantle
