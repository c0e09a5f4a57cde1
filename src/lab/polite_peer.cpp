#include "lab/polite_peer.h"

#include "platform/user_defaults.h"

namespace vantle {

PolitePeer& PolitePeer::shared() {
    static PolitePeer* instance = new PolitePeer;
    return *instance;
}

bool PolitePeer::isEnabled() { return platform::UserDefaults::shared().boolValue(kEnabledKey).value_or(true); }

void PolitePeer::start() {
    m_isPeerActive = false;
    Q_EMIT isPeerActiveChanged();
}

}  // namespace vantle
