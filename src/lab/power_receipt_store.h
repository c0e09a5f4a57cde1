#pragma once

#include <QObject>

namespace vantle {

// Keeps the power receipt of the session: a 5 s power-accounting tick. The program starts it at launch; its accounting is not built yet,
// so starting it only marks it started.
class PowerReceiptStore : public QObject {
    Q_OBJECT
public:
    static PowerReceiptStore& shared();
    void start();
    bool isStarted() const { return m_started; }

private:
    PowerReceiptStore() = default;
    bool m_started = false;
};

}  // namespace vantle
