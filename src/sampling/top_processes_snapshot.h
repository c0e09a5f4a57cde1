#pragma once

#include "sampling/process_snapshot.h"

#include <QList>

namespace vantle {

// The process monitor's lists at one moment: the busiest processes by CPU
// share and by resident memory, highest first, names as VisibleText::name
// shows them. Empty before the first pass and after a stop.
struct TopProcessesSnapshot {
    QList<ProcessSnapshot> byCPU;
    QList<ProcessSnapshot> byMemory;

    bool operator==(const TopProcessesSnapshot&) const = default;
};

}  // namespace vantle
