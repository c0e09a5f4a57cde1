/*
 * Shows the sensor readings as captioned groups of rows, or a status row and a tip when there are
 * none. refresh sorts the published entries into groups and compares their ids and the raw-key
 * setting with those the rows were last built for. When either differs, rebuild recreates the
 * rows; otherwise the values are rewritten in place, which relies on both methods walking the
 * groups in the same order.
 */
#include "monitor_ui/monitor_sensors_section_view.h"

#include "monitor_ui/panel_background.h"
#include "settings/developer_mode_store.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/role_label.h"

#include <QVBoxLayout>

namespace vantle {

QString MonitorSensorsSectionView::summaryFor(int entryCount) {
    return entryCount > 0 ? QString::number(entryCount) + QStringLiteral(" readings") : ReadingText::dash;
}

// The outer loop sets the group order, whatever order the entries arrive in: Fan A, Temperature B,
// Fan C gives Temperatures with B, then Fans with A and C. An entry of another group gets no row,
// yet refresh still counts it in the summary.
QList<MonitorSensorsSectionView::Group> MonitorSensorsSectionView::groupsFor(
    const QList<SensorsMonitor::Entry>& entries) {
    QList<Group> out;
    for (const QString& name : {QStringLiteral("Temperatures"), QStringLiteral("Fans")}) {
        Group group{name, {}};
        for (const SensorsMonitor::Entry& entry : entries) {
            if (entry.group == name) group.entries.append(entry);
        }
        if (!group.entries.isEmpty()) out.append(group);
    }
    return out;
}

bool MonitorSensorsSectionView::showsRawKeys(const DeveloperModeStore& dev) {
    return dev.isEnabled() && dev.showRawSensors();
}

MonitorSensorsSectionView::MonitorSensorsSectionView(SensorsMonitor& sensors, QWidget* parent)
    : MonitorSection(QString(), ThemePalette::orange(), SettingsKeys::sectionExpandedSensors, parent),
      m_sensors(sensors) {
    m_empty = new QWidget;
    auto* emptyBox = new QVBoxLayout(m_empty);
    emptyBox->setContentsMargins(0, 0, 0, 0);
    emptyBox->setSpacing(6);
    m_status = new MonitorRow(QString(), QString());
    m_tip = new MonitorRow(QString(), QString());
    emptyBox->addWidget(m_status);
    emptyBox->addWidget(m_tip);
    content()->addWidget(m_empty);
    m_list = new QWidget;
    auto* listBox = new QVBoxLayout(m_list);
    listBox->setContentsMargins(0, 0, 0, 0);
    listBox->setSpacing(6);
    content()->addWidget(m_list);

    // Comes last because refresh and applyTexts use the rows and holders made above without a null
    // check.
    follow({&m_sensors, &DeveloperModeStore::shared()});
}

void MonitorSensorsSectionView::applyTexts() {
    setTitle(DisplayPreferencesStore::localized(QStringLiteral("section.sensors")));
    m_status->setLabel(DisplayPreferencesStore::localized(QStringLiteral("row.status")));
    m_status->setValue(DisplayPreferencesStore::localized(QStringLiteral("row.noSensors")));
    m_tip->setLabel(DisplayPreferencesStore::localized(QStringLiteral("row.tip")));
    m_tip->setValue(DisplayPreferencesStore::localized(QStringLiteral("row.sensorsTip")));
}

void MonitorSensorsSectionView::refresh() {
    const QList<SensorsMonitor::Entry>& entries = m_sensors.entries();
    // Set before the expanded check, so the count stays current while the section is collapsed.
    setSummary(summaryFor(int(entries.size())));
    if (!isExpanded()) return;
    m_empty->setVisible(entries.isEmpty());
    m_list->setVisible(!entries.isEmpty());
    const QList<Group> groups = groupsFor(entries);
    QList<QString> ids;
    for (const Group& group : groups) {
        for (const auto& entry : group.entries) ids.append(entry.id);
    }
    const bool rawKeys = showsRawKeys(DeveloperModeStore::shared());
    // The ids are compared in order, so a sensor that appears, goes or moves forces a rebuild. So
    // does switching the raw keys, which adds or removes a label in each block.
    if (ids != m_shownIds || rawKeys != m_shownRawKeys) {
        m_shownIds = ids;
        m_shownRawKeys = rawKeys;
        rebuild(groups);
        return;
    }
    // Same sensors: only the readings move.
    const QList<MonitorRow*> rows = m_list->findChildren<MonitorRow*>();
    // Row i belongs to the i-th id: findChildren lists the rows in the order rebuild added them,
    // and equal ids mean an equal count.
    int i = 0;
    for (const Group& group : groups) {
        for (const auto& entry : group.entries) rows[i++]->setValue(entry.value + u' ' + entry.unit);
    }
}

void MonitorSensorsSectionView::rebuild(const QList<Group>& groups) {
    // Direct children only: deleting a block also deletes the row inside it, which a recursive
    // list would still point to. Deletion is immediate because refresh and shownLines look rows up
    // with findChildren and would find old ones left behind.
    for (QWidget* child : m_list->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    auto* box = static_cast<QVBoxLayout*>(m_list->layout());
    for (const Group& group : groups) {
        box->addWidget(new RoleLabel(group.name, FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, m_list));
        for (const auto& entry : group.entries) {
            auto* block = new QWidget(m_list);
            auto* blockBox = new QVBoxLayout(block);
            blockBox->setContentsMargins(0, 0, 0, 0);
            blockBox->setSpacing(0);
            blockBox->addWidget(new MonitorRow(entry.name, entry.value + u' ' + entry.unit));
            if (m_shownRawKeys) {
                auto* raw = new RoleLabel(entry.rawKey, FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
                raw->setOpacity(0.75);
                raw->setTextInteractionFlags(Qt::TextSelectableByMouse);
                blockBox->addWidget(raw);
            }
            box->addWidget(block);
        }
    }
    PanelBackground::fillTree(m_list);
}

QStringList MonitorSensorsSectionView::shownLines() const {
    QStringList out;
    if (!isExpanded()) return out;
    // isHidden reports an explicit hide alone, so this also works while the window itself is not
    // on screen.
    if (!m_empty->isHidden()) return {m_status->label() + QStringLiteral(": ") + m_status->value()};
    for (QWidget* child : m_list->findChildren<QWidget*>()) {
        if (auto* row = qobject_cast<MonitorRow*>(child)) {
            out << row->label() + QStringLiteral(": ") + row->value();
        } else if (auto* label = qobject_cast<RoleLabel*>(child)) {
            out << label->text();
        }
    }
    return out;
}

}  // namespace vantle
