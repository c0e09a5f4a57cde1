/*
 * Keeps the sections' open or collapsed switches in the shared user defaults and holds no switch
 * state of its own. A toggle carries over the earlier key, reads the switch, collapses the others
 * if solo mode asks for it, and writes the flipped value last.
 */
#include "settings/section_expansion_store.h"

#include "settings/settings_keys.h"

namespace vantle {

const QStringList& SectionExpansionStore::allKeys() {
    static const QStringList keys{
        SettingsKeys::sectionExpandedCPU,     SettingsKeys::sectionExpandedGPU,
        SettingsKeys::sectionExpandedMemory,  SettingsKeys::sectionExpandedDisk,
        SettingsKeys::sectionExpandedNetwork, SettingsKeys::batterySectionExpanded,
        SettingsKeys::sectionExpandedSensors, SettingsKeys::sectionExpandedSettings,
    };
    return keys;
}

void SectionExpansionStore::migrateLegacyKeys() {
    const Setting<bool>& extras = SettingsKeys::sectionExpandedLegacyExtras;
    // Anything stored under the settings key, of whatever type, blocks the copy. An earlier value
    // that does not read as a bool is copied as collapsed.
    if (SettingsKeys::sectionExpandedSettings.isStored() || !extras.isStored()) return;
    SettingsKeys::sectionExpandedSettings.set(extras.stored().value_or(false));
}

void SectionExpansionStore::toggle(const QString& key, bool solo) {
    // Must run before the read and the write below: once the settings key is written, the earlier
    // switch would no longer be carried over.
    migrateLegacyKeys();
    auto& defaults = platform::UserDefaults::shared();
    const bool expanded = defaults.boolValue(key).value_or(false);
    // Closing a section in solo mode leaves the others as they are.
    if (solo && !expanded) {
        for (const QString& other : allKeys()) {
            if (other != key) defaults.setBool(other, false);
        }
    }
    defaults.setBool(key, !expanded);
}

bool SectionExpansionStore::isExpanded(const QString& key) {
    return Setting<bool>(key, SettingsKeys::sectionExpanded.defaultValue()).value();
}

bool SectionExpansionStore::isSoloMode() { return SettingsKeys::soloMode.value(); }

}  // namespace vantle
