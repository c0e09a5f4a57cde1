#pragma once

#include "lab/cooling_confession_panels.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace vantle {

class CoolingConfessionStore;
class LabCardHost;
class MinimalButton;
class RoleLabel;

// The cooling confession: the three-panel story of the last hot spell that
// cooled, until the user dismisses it.
class LabConfessCard : public QWidget {
    Q_OBJECT
public:
    // "Panel 1" … "Panel 3" with their texts; empty while there is no story.
    static QList<std::pair<QString, QString>> panelsFor(const std::optional<CoolingConfessionPanels>& active);

    LabConfessCard(LabCardHost& host, CoolingConfessionStore& store, QWidget* parent = nullptr);

    MinimalButton* dismissButton() const { return m_dismiss; }
    RoleLabel* emptyLabel() const { return m_empty; }
    QWidget* panels() const { return m_panels; }

private:
    void refresh();

    CoolingConfessionStore& m_store;
    QWidget* m_panels;
    QList<RoleLabel*> m_panelTexts;
    MinimalButton* m_dismiss;
    RoleLabel* m_empty;
    std::optional<QUuid> m_shownStory;
    bool m_refreshed = false;
};

}  // namespace vantle
