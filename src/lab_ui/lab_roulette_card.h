#pragma once

#include "sampling/core_info.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace vantle {

class CPUMonitor;
class CoreRouletteStore;
class LabCardHost;
class MinimalButton;
class RoleLabel;

// Points at the busiest core: its number, load and clock, live while the
// CPU monitor samples.
class LabRouletteCard : public QWidget {
    Q_OBJECT
public:
    // What the result line and the button show.
    struct Display {
        QString result;
        bool picked = false;  // a core is shown: semibold, else regular
        QColor color;         // invalid: the secondary text colour
        QString buttonTitle;
    };
    static Display displayFor(std::optional<int> selectedIndex, bool spinning, const QList<CoreInfo>& cores,
                              const QColor& accent);

    LabRouletteCard(LabCardHost& host, CoreRouletteStore& roulette, CPUMonitor& cpu, QWidget* parent = nullptr);

    RoleLabel* resultLine() const { return m_result; }
    MinimalButton* spinButton() const { return m_button; }

private:
    void refresh();

    CoreRouletteStore& m_roulette;
    CPUMonitor& m_cpu;
    RoleLabel* m_result;
    MinimalButton* m_button;
    bool m_picked = false;
};

}  // namespace vantle
