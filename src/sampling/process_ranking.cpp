/*
 * Keeps two short sorted lists while processes are offered one by one; offer passes each process
 * to offerTo twice, with the member to rank by as the key.
 */
#include "sampling/process_ranking.h"

#include <algorithm>

namespace vantle {

void ProcessRanking::offer(const ProcessSnapshot& process) {
    offerTo(m_byCPU, process, &ProcessSnapshot::cpuPercent);
    offerTo(m_byMemory, process, &ProcessSnapshot::memoryMB);
}

void ProcessRanking::clear() {
    m_byCPU.clear();
    m_byMemory.clear();
}

void ProcessRanking::offerTo(QList<ProcessSnapshot>& list, const ProcessSnapshot& process,
                             double ProcessSnapshot::*key) const {
    if (m_size <= 0) return;
    // A full list turns ties away too: if its last value is 3.0, another 3.0 stays out and 3.1
    // goes in.
    if (list.size() >= m_size && !(process.*key > list.last().*key)) return;
    // After every equal value already there, so ties keep the order they came in.
    const auto at = std::upper_bound(list.begin(), list.end(), process.*key,
                                     [key](double value, const ProcessSnapshot& kept) { return value > kept.*key; });
    list.insert(at, process);
    if (list.size() > m_size) list.removeLast();
}

}  // namespace vantle
