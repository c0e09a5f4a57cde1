#include "lab/thermal_forecast_store.h"

namespace vantle {

ThermalForecastStore& ThermalForecastStore::shared() {
    static ThermalForecastStore* instance = new ThermalForecastStore;
    return *instance;
}

void ThermalForecastStore::start() { m_started = true; }

}  // namespace vantle
