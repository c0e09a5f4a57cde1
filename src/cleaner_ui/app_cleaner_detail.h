#pragma once

#include "cleaner_ui/cleaner_panel.h"

#include "cleaner/installed_app.h"

#include <QList>
#include <QSet>
#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace vantle {

class MinimalButton;

// The detail sheet of one application: its name and entry path, its
// leftovers as check boxes (or "Scanning leftovers…" / "No leftover files
// found"), and Cancel, "Move App to Trash" and "Remove Selected".
class AppCleanerDetail : public CleanerPanel {
    Q_OBJECT
public:
    explicit AppCleanerDetail(QWidget* parent = nullptr);

    // Shows the record with these items ticked; rebuilt only when either changed.
    void show(const InstalledApp& app, const QSet<QString>& ticked);
    const InstalledApp& app() const { return m_app; }

    QLabel* stateLabel() const { return m_state; }
    const QList<QCheckBox*>& toggles() const { return m_toggles; }
    MinimalButton* cancelButton() const { return m_cancel; }
    MinimalButton* moveAppButton() const { return m_moveApp; }
    MinimalButton* removeSelectedButton() const { return m_removeSelected; }

Q_SIGNALS:
    void cancelRequested();
    void toggled(const QString& id, bool on);
    void trashRequested(bool includeApp);

private:
    void rebuildItems();
    void updateButtons();

    InstalledApp m_app;
    QSet<QString> m_ticked;
    bool m_shown = false;
    QLabel* m_name;
    QLabel* m_path;
    QLabel* m_state;
    QProgressBar* m_busy;
    QLabel* m_heading;
    QWidget* m_items;
    QVBoxLayout* m_itemsBox;
    QList<QCheckBox*> m_toggles;
    MinimalButton* m_cancel;
    MinimalButton* m_moveApp;
    MinimalButton* m_removeSelected;
};

}  // namespace vantle
