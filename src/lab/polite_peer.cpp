#include "lab/polite_peer.h"

#include "platform/user_defaults.h"
#include "settings/settings_keys.h"

namespace vantle {

PolitePeer& PolitePeer::shared() {
    static PolitePeer* instance = new PolitePeer;
    return *instance;
}

bool PolitePeer::isEnabled() {
    return platform::UserDefaults::shared().boolValue(SettingsKeys::politePeer)
        .value_or(SettingsKeys::politePeerDefault);
}

void PolitePeer::start() {
    m_isPeerActive = false;
    Q_EMIT isPeerActiveChanged();
}

}  // namespace vantle
