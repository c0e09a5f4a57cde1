/*
 * Stacks a caption, a placeholder row and the process rows, and shows either the placeholder or
 * the rows depending on whether the latest list is empty. The constructor builds the children and
 * fills in their texts from the stored keys.
 */
#include "monitor_ui/top_processes_block.h"

#include "monitor_ui/process_row_stack.h"
#include "settings/display_preferences_store.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/role_label.h"

#include <QVBoxLayout>

namespace vantle {

TopProcessesBlock::TopProcessesBlock(const QString& captionKey, const QString& columnKey, ProcessHighlight highlight,
                                     QWidget* parent)
    : QWidget(parent), m_captionKey(captionKey), m_columnKey(columnKey) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 6, 0, 0);
    box->setSpacing(6);
    m_caption = new RoleLabel(QString(), FontRole::micro, QFont::DemiBold, RoleLabel::Tone::secondary);
    m_placeholder = new MonitorRow(QString(), QString());
    m_rows = new ProcessRowStack(highlight);
    box->addWidget(m_caption);
    box->addWidget(m_placeholder);
    box->addWidget(m_rows);
    applyTexts();
}

// Looks the texts up again from the stored keys, so calling it after a language change is enough
// to refresh them.
void TopProcessesBlock::applyTexts() {
    m_caption->setText(DisplayPreferencesStore::localized(m_captionKey));
    m_placeholder->setLabel(DisplayPreferencesStore::localized(m_columnKey));
    m_placeholder->setValue(DisplayPreferencesStore::localized(QStringLiteral("processes.none")));
}

// An empty list brings the placeholder back, even after earlier samples had filled the rows.
void TopProcessesBlock::setProcesses(const QList<ProcessSnapshot>& processes) {
    m_placeholder->setVisible(processes.isEmpty());
    m_rows->setVisible(!processes.isEmpty());
    m_rows->setProcesses(processes);
}

}  // namespace vantle
