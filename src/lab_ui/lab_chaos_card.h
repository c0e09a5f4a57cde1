#pragma once

#include <QString>
#include <QWidget>

class QSlider;

namespace vantle {

class ChaosBlip;
class LabCardHost;
class MinimalButton;
class RoleLabel;

// Fires a short CPU burst of the chosen length (0.5 to 2 s in quarter
// seconds) so the sensors move, with the blip's last note under it.
class LabChaosCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kStep = 0.25;

    LabChaosCard(LabCardHost& host, ChaosBlip& chaos, QWidget* parent = nullptr);

    double chaosSeconds() const { return m_chaosSeconds; }
    void setChaosSeconds(double seconds);
    void fire();
    // "%.1fs": 0.75 reads 0.8s, 1.25 reads 1.2s.
    static QString secondsText(double seconds);

    QSlider* slider() const { return m_slider; }
    RoleLabel* secondsLabel() const { return m_seconds; }
    MinimalButton* fireButton() const { return m_button; }
    RoleLabel* noteLine() const { return m_note; }

private:
    void refresh();

    ChaosBlip& m_chaos;
    double m_chaosSeconds = 1.0;
    RoleLabel* m_seconds;
    QSlider* m_slider;
    MinimalButton* m_button;
    RoleLabel* m_note;
};

}  // namespace vantle
