#pragma once

#include <QObject>

namespace vantle {

// Tracks the day's chip energy budget on a 10 s tick. The program starts it at launch; its accounting is not built yet,
// so starting it only marks it started.
class SOCBudgetStore : public QObject {
    Q_OBJECT
public:
    static SOCBudgetStore& shared();
    void start();
    bool isStarted() const { return m_started; }

private:
    SOCBudgetStore() = default;
    bool m_started = false;
};

}  // namespace vantle
