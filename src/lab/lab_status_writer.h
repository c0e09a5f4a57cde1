#pragma once

#include <QObject>

namespace vantle {

// Writes the lab status file every 30 s. The program starts it at launch; its accounting is not built yet,
// so starting it only marks it started.
class LabStatusWriter : public QObject {
    Q_OBJECT
public:
    static LabStatusWriter& shared();
    void start();
    bool isStarted() const { return m_started; }

private:
    LabStatusWriter() = default;
    bool m_started = false;
};

}  // namespace vantle
