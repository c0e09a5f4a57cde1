#include "lab/overnight_watch_store.h"

namespace vantle {

OvernightWatchStore& OvernightWatchStore::shared() {
    static OvernightWatchStore* instance = new OvernightWatchStore;
    return *instance;
}

void OvernightWatchStore::start() { m_started = true; }

}  // namespace vantle
