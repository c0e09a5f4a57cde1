#pragma once

#include "platform/wake_sharing.h"

#include <QObject>

#include <chrono>

namespace vantle {

// Writes the lab status file at its start and every 30 s after, for the life
// of the process. Main thread.
class LabStatusWriter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kWriteInterval{30000};

    static LabStatusWriter& shared();
    // A second start neither writes nor makes a second timer.
    void start();
    bool isStarted() const { return m_timer != nullptr; }

private:
    LabStatusWriter() = default;
    platform::SharedWakeTimer* m_timer = nullptr;
};

}  // namespace vantle
