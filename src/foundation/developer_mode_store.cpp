/*
 * Holds four developer switches in memory and mirrors them to the user defaults. The constructor
 * reads the stored values once; later reads of the defaults do not happen here. Each setter
 * changes the field, stores the value, then emits its signal, so a directly connected slot already
 * finds the new state, and setting an equal value stores and signals again.
 */
#include "foundation/developer_mode_store.h"

#include "platform/user_defaults.h"
#include "sampling/cpu_monitor.h"

namespace vantle {

namespace {
// A key with no stored value reads as off.
bool storedSwitch(const QString& key) { return platform::UserDefaults::shared().boolValue(key).value_or(false); }
}  // namespace

DeveloperModeStore& DeveloperModeStore::shared() {
    static DeveloperModeStore* instance = new DeveloperModeStore;
    return *instance;
}

DeveloperModeStore::DeveloperModeStore()
    : m_isEnabled(storedSwitch(key)),
      m_verboseLogging(storedSwitch(verboseLogKey)),
      m_showRawSensors(storedSwitch(showRawSensorsKey)),
      m_forceHighSampleRate(storedSwitch(forceHighSampleKey)) {}

void DeveloperModeStore::setIsEnabled(bool value) {
    m_isEnabled = value;
    platform::UserDefaults::shared().setBool(key, value);
    Q_EMIT isEnabledChanged();
}

void DeveloperModeStore::setVerboseLogging(bool value) {
    m_verboseLogging = value;
    platform::UserDefaults::shared().setBool(verboseLogKey, value);
    Q_EMIT verboseLoggingChanged();
}

void DeveloperModeStore::setShowRawSensors(bool value) {
    m_showRawSensors = value;
    platform::UserDefaults::shared().setBool(showRawSensorsKey, value);
    Q_EMIT showRawSensorsChanged();
}

void DeveloperModeStore::setForceHighSampleRate(bool value) {
    m_forceHighSampleRate = value;
    platform::UserDefaults::shared().setBool(forceHighSampleKey, value);
    Q_EMIT forceHighSampleRateChanged();
    // Comes last, so the interval is worked out after the new switch value is in place.
    CPUMonitor::shared().setPollInterval(CPUMonitor::desiredPollInterval());
}

}  // namespace vantle
