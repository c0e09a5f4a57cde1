#pragma once

#include <QWidget>

namespace vantle {

class LabCardHost;
class SpeedTestPanel;
class SpeedTestService;

// The network speed test: a word on what it measures, then its panel.
class LabSpeedTestCard : public QWidget {
    Q_OBJECT
public:
    LabSpeedTestCard(LabCardHost& host, SpeedTestService& service, QWidget* parent = nullptr);

    SpeedTestPanel* panel() const { return m_panel; }

private:
    SpeedTestPanel* m_panel;
};

}  // namespace vantle
