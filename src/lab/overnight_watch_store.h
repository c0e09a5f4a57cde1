#pragma once

#include <QObject>

namespace vantle {

// Keeps the day's overnight statistics on a 60 s tick. The program starts it at launch; its accounting is not built yet,
// so starting it only marks it started.
class OvernightWatchStore : public QObject {
    Q_OBJECT
public:
    static OvernightWatchStore& shared();
    void start();
    bool isStarted() const { return m_started; }

private:
    OvernightWatchStore() = default;
    bool m_started = false;
};

}  // namespace vantle
