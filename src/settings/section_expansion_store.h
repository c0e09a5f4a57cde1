#pragma once

#include <QString>
#include <QStringList>

namespace vantle {

// The expansion switches of the Monitor tab's collapsible sections: every
// key, the carry-over of the tools section's earlier key, and the toggle that
// solo mode uses. Main thread.
class SectionExpansionStore {
public:
    SectionExpansionStore() = delete;

    // Battery, CPU, GPU, memory, disk, network, sensors, tools; in the order of
    // the sections' table.
    static const QStringList& allKeys();

    // Copies a switch stored under the earlier "extras" key to the settings
    // key, once: only while the settings key holds nothing. The old key stays.
    static void migrateLegacyKeys();
    // Flips `key`, reading an absent key as collapsed. Opening a section in
    // solo mode first collapses every other section.
    static void toggle(const QString& key, bool solo);

    // The switch as a section shows it: expanded while absent.
    static bool isExpanded(const QString& key);
    // Solo mode, read at each tap.
    static bool isSoloMode();
};

}  // namespace vantle
