#include "lab/polite_peer.h"

#include "platform/user_defaults.h"
#include "sampling/sampling_demand.h"
#include "settings/settings_keys.h"

namespace vantle {

PolitePeer& PolitePeer::shared() {
    static PolitePeer* instance = new PolitePeer;
    return *instance;
}

PolitePeer::PolitePeer() {
    publishPeer();
    connect(this, &PolitePeer::isPeerActiveChanged, this, &PolitePeer::publishPeer);
    connect(&platform::UserDefaults::shared(), &platform::UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::politePeer) publishPeer();
    });
}

void PolitePeer::publishPeer() { SamplingDemand::setPeerRunning(isEnabled() && isPeerActive()); }

bool PolitePeer::isEnabled() {
    return platform::UserDefaults::shared().boolValue(SettingsKeys::politePeer).value_or(SettingsKeys::politePeerDefault);
}

void PolitePeer::start() {
    m_isPeerActive = false;
    Q_EMIT isPeerActiveChanged();
}

}  // namespace vantle
