#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QProgressBar;
class QSlider;

namespace vantle {

class LabCardHost;
class RoleLabel;
class SOCBudgetStore;

// The day's energy budget: the goal slider, the share used and the heat minutes.
class LabBudgetCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSliderMinimum = 5;
    static constexpr int kSliderMaximum = 80;

    struct Display {
        int sliderValue = kSliderMinimum;  // the goal brought into the slider's range
        QString goalText;                  // the goal as stored, unclamped
        double barFraction = 0;            // never past full
        bool over = false;                 // more used than the goal: red
        QString usageText;
        bool operator==(const Display&) const = default;
    };
    static Display displayFor(double goalWh, double usedWh, double heatMinutes, double fractionUsed);

    LabBudgetCard(LabCardHost& host, SOCBudgetStore& budget, QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    const Display& shown() const { return *m_shown; }

private:
    void refresh();

    SOCBudgetStore& m_budget;
    QSlider* m_slider;
    RoleLabel* m_goal;
    QProgressBar* m_bar;
    RoleLabel* m_usage;
    std::optional<Display> m_shown;
};

}  // namespace vantle
