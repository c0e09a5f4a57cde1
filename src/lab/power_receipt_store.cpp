#include "lab/power_receipt_store.h"

namespace vantle {

PowerReceiptStore& PowerReceiptStore::shared() {
    static PowerReceiptStore* instance = new PowerReceiptStore;
    return *instance;
}

void PowerReceiptStore::start() { m_started = true; }

}  // namespace vantle
