#pragma once

#include <QObject>

namespace vantle {

// Samples the temperature every 20 s for the thermal forecast. The program starts it at launch; its accounting is not built yet,
// so starting it only marks it started.
class ThermalForecastStore : public QObject {
    Q_OBJECT
public:
    static ThermalForecastStore& shared();
    void start();
    bool isStarted() const { return m_started; }

private:
    ThermalForecastStore() = default;
    bool m_started = false;
};

}  // namespace vantle
