#pragma once

#include <QObject>

namespace vantle {

// Watches the thermal weather on a 4 s tick for cooling confessions. The program starts it at launch; its accounting is not built yet,
// so starting it only marks it started.
class CoolingConfessionStore : public QObject {
    Q_OBJECT
public:
    static CoolingConfessionStore& shared();
    void start();
    bool isStarted() const { return m_started; }

private:
    CoolingConfessionStore() = default;
    bool m_started = false;
};

}  // namespace vantle
