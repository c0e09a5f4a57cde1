#include "lab/cooling_confession_store.h"

namespace vantle {

CoolingConfessionStore& CoolingConfessionStore::shared() {
    static CoolingConfessionStore* instance = new CoolingConfessionStore;
    return *instance;
}

void CoolingConfessionStore::start() { m_started = true; }

}  // namespace vantle
