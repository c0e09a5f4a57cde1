#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vantle::platform {

// The system's power sources, asked of UPower on the system bus, each as a
// description dictionary under the keys of the power-source API ("Type",
// "Name", "Is Present", "Current Capacity", "Is Charging", "Power Source
// State", "Time to Empty", "Time to Full Charge", "Current"), in UPower's
// order. Only what the API lists is listed: system batteries ("Type"
// "InternalBattery") and UPSs ("UPS"); line power and the batteries of
// peripherals are left out. Safe from any thread.
//
// A daemon that never answers holds a call for at most two of
// `ServiceCall::kTimeoutMs` (the listing, then every device at once), however
// many devices it lists; past kMaxDevices the rest are not asked about.
class PowerSourceReader {
public:
    // None when there is no system bus, no UPower, or it answers with an error.
    static std::optional<QList<QVariantMap>> copyDescriptions();

    // Machines have one or two batteries and perhaps a UPS; more is a broken daemon.
    static constexpr int kMaxDevices = 16;
};

}  // namespace vantle::platform
