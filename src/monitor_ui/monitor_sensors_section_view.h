#pragma once

#include "monitor_ui/monitor_section.h"
#include "sampling/sensors_monitor.h"

namespace vantle {

class DeveloperModeStore;
class MonitorRow;
class RoleLabel;

// The modern style's sensors section: the temperature and fan readings under
// their group captions, with their raw keys for developers; a hint when the
// machine has none.
class MonitorSensorsSectionView : public MonitorSection {
    Q_OBJECT
public:
    // "12 readings" (also "1 readings"), or "—" without entries.
    static QString summaryFor(int entryCount);
    // "Temperatures" then "Fans", each with its entries in published order;
    // a group without entries and entries of any other group are left out.
    struct Group {
        QString name;
        QList<SensorsMonitor::Entry> entries;
    };
    static QList<Group> groupsFor(const QList<SensorsMonitor::Entry>& entries);
    static bool showsRawKeys(const DeveloperModeStore& dev);

    MonitorSensorsSectionView(SensorsMonitor& sensors, QWidget* parent = nullptr);

    // The texts shown now, top to bottom: captions, "name: value unit" lines and raw keys.
    QStringList shownLines() const;

private:
    void refresh() override;
    void rebuild(const QList<Group>& groups);
    void applyTexts() override;

    SensorsMonitor& m_sensors;
    QWidget* m_empty;
    MonitorRow* m_status;
    MonitorRow* m_tip;
    QWidget* m_list;
    QList<QString> m_shownIds;
    bool m_shownRawKeys = false;
};

}  // namespace vantle
