#include "lab/soc_budget_store.h"

namespace vantle {

SOCBudgetStore& SOCBudgetStore::shared() {
    static SOCBudgetStore* instance = new SOCBudgetStore;
    return *instance;
}

void SOCBudgetStore::start() { m_started = true; }

}  // namespace vantle
