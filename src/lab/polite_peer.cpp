#include "lab/polite_peer.h"

#include "platform/user_defaults.h"
#include "sampling/sampling_demand.h"

namespace vantle {

PolitePeer& PolitePeer::shared() {
    static PolitePeer* instance = new PolitePeer;
    return *instance;
}

PolitePeer::PolitePeer() {
    publishPeer();
    connect(this, &PolitePeer::isPeerActiveChanged, this, &PolitePeer::publishPeer);
    connect(&platform::UserDefaults::shared(), &platform::UserDefaults::changed, this, [this](const QString& key) {
        if (key == kEnabledKey) publishPeer();
    });
}

void PolitePeer::publishPeer() { SamplingDemand::setPeerRunning(isEnabled() && isPeerActive()); }

bool PolitePeer::isEnabled() { return platform::UserDefaults::shared().boolValue(kEnabledKey).value_or(true); }

void PolitePeer::start() {
    m_isPeerActive = false;
    Q_EMIT isPeerActiveChanged();
}

}  // namespace vantle
