#pragma once

#include "sampling/process_snapshot.h"

#include <QList>

namespace vantle {

// The few processes the lists need, kept while a walk offers every process:
// the `size` highest by CPU share and by resident memory, highest first,
// equal values in the order they were offered. Memory stays the same however
// many processes are offered.
class ProcessRanking {
public:
    explicit ProcessRanking(int size) : m_size(size) {}

    void offer(const ProcessSnapshot& process);
    void clear();
    const QList<ProcessSnapshot>& byCPU() const { return m_byCPU; }
    const QList<ProcessSnapshot>& byMemory() const { return m_byMemory; }

private:
    void offerTo(QList<ProcessSnapshot>& list, const ProcessSnapshot& process, double ProcessSnapshot::*key) const;

    int m_size;
    QList<ProcessSnapshot> m_byCPU;
    QList<ProcessSnapshot> m_byMemory;
};

}  // namespace vantle
