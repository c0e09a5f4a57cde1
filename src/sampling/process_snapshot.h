#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace vantle {

// One process as every other part of the program sees it.
struct ProcessSnapshot {
    qint32 pid = 0;                    // also the record's identity
    QString name;                      // as the system reports it, invalid UTF-8 replaced; in the published
                                       // lists as VisibleText::name shows it
    double cpuPercent = 0;             // share of one core over the last interval: 100 is one full core, at most 999
    double memoryMB = 0;               // resident memory in units of 2^20 bytes
    unsigned long long startTime = 0;  // clock ticks after boot: tells a reused pid apart

    qint32 id() const { return pid; }
    // The same process, whatever its readings: a pid is given again once its process has ended.
    bool isSameProcess(const ProcessSnapshot& other) const { return pid == other.pid && startTime == other.startTime; }
    friend bool operator==(const ProcessSnapshot&, const ProcessSnapshot&) = default;
};

}  // namespace vantle

Q_DECLARE_METATYPE(vantle::ProcessSnapshot)
