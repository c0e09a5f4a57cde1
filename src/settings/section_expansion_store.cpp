#include "settings/section_expansion_store.h"

#include "platform/user_defaults.h"
#include "settings/settings_keys.h"

namespace vantle {

const QStringList& SectionExpansionStore::allKeys() {
    static const QStringList keys{
        SettingsKeys::sectionExpandedCPU,    SettingsKeys::sectionExpandedGPU,
        SettingsKeys::sectionExpandedMemory, SettingsKeys::sectionExpandedDisk,
        SettingsKeys::sectionExpandedNetwork, SettingsKeys::batterySectionExpanded,
        SettingsKeys::sectionExpandedSensors, SettingsKeys::sectionExpandedSettings,
    };
    return keys;
}

void SectionExpansionStore::migrateLegacyKeys() {
    auto& defaults = platform::UserDefaults::shared();
    if (defaults.contains(SettingsKeys::sectionExpandedSettings)) return;
    if (!defaults.contains(SettingsKeys::sectionExpandedLegacyExtras)) return;
    defaults.setBool(SettingsKeys::sectionExpandedSettings,
                     defaults.boolValue(SettingsKeys::sectionExpandedLegacyExtras).value_or(false));
}

void SectionExpansionStore::toggle(const QString& key, bool solo) {
    migrateLegacyKeys();
    auto& defaults = platform::UserDefaults::shared();
    const bool expanded = defaults.boolValue(key).value_or(false);
    if (solo && !expanded) {
        for (const QString& other : allKeys()) {
            if (other != key) defaults.setBool(other, false);
        }
    }
    defaults.setBool(key, !expanded);
}

bool SectionExpansionStore::isExpanded(const QString& key) {
    return platform::UserDefaults::shared().boolValue(key).value_or(SettingsKeys::sectionExpandedDefault);
}

bool SectionExpansionStore::isSoloMode() {
    return platform::UserDefaults::shared().boolValue(SettingsKeys::soloMode).value_or(SettingsKeys::soloModeDefault);
}

}  // namespace vantle
