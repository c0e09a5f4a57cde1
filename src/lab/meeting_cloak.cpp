#include "lab/meeting_cloak.h"

#include "platform/user_defaults.h"
#include "settings/settings_keys.h"

namespace vantle {

MeetingCloak& MeetingCloak::shared() {
    static MeetingCloak* instance = new MeetingCloak;
    return *instance;
}

bool MeetingCloak::isEnabled() {
    return platform::UserDefaults::shared().boolValue(SettingsKeys::meetingCloak)
        .value_or(SettingsKeys::meetingCloakDefault);
}

bool MeetingCloak::shouldCloak() const { return isEnabled() && m_isMeetingActive; }

void MeetingCloak::start() {
    m_isMeetingActive = false;
    Q_EMIT isMeetingActiveChanged();
}

}  // namespace vantle
