#pragma once

#include "cleaner/app_cleaner_model.h"
#include "cleaner_ui/app_cleaner_detail.h"
#include "cleaner_ui/cleaner_alert.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace vantle {

class AppCleanerRow;
class MinimalButton;
class SheetOverlay;

// The Cleaner tab: search, sort and Rescan above the list of applications;
// a row opens its detail as a sheet, where leftovers are ticked and moved to
// the Trash, with or without the application, after a confirmation that
// lists every path. Owns its model.
class AppCleanerView : public QWidget {
    Q_OBJECT
public:
    explicit AppCleanerView(QWidget* parent = nullptr);
    // With a model of the caller's (tests); the view takes it over.
    explicit AppCleanerView(AppCleanerModel* model, QWidget* parent = nullptr);

    AppCleanerModel* model() const { return m_model; }
    const std::optional<InstalledApp>& selected() const { return m_selected; }
    const QSet<QString>& selectedLeftovers() const { return m_selectedLeftovers; }
    const std::optional<QString>& alertMessage() const { return m_alertMessage; }

    // What a row tap does.
    void select(const InstalledApp& app);
    void closeDetail();
    void setLeftoverTicked(const QString& id, bool on);
    // Plans the removal and asks for confirmation, or says why it is refused.
    void requestTrash(bool includeApp);
    // What the confirmation's button does: moves what it listed.
    void trashFromDetail(const RemovalPlan& plan);
    void dismissAlert();

    QLineEdit* searchField() const { return m_search; }
    QComboBox* sortPicker() const { return m_sort; }
    MinimalButton* rescanButton() const { return m_rescan; }
    QLabel* bodyLabel() const { return m_body; }
    QLabel* progressLabel() const { return m_progress; }
    // The rows built so far: the first `rowLimit()` of the list; more as the
    // list is scrolled to its end.
    QList<AppCleanerRow*> rows() const;
    qsizetype rowLimit() const { return m_rowLimit; }
    static constexpr qsizetype kRowsPerPage = 60;
    AppCleanerDetail* detail() const { return m_detail; }
    CleanerAlert* confirmation() const { return m_confirmation; }
    CleanerAlert* alert() const { return m_alert; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void refreshHeader();
    void refreshList();
    void scheduleListRefresh();
    void buildMoreRowsAtTheEnd();
    void refreshDetail();
    void leftoversReady();
    void showAlert(const QString& message);
    void closeConfirmation();
    // The record the detail shows: the model's, else the selected copy.
    InstalledApp detailRecord() const;

    AppCleanerModel* m_model;
    std::optional<InstalledApp> m_selected;
    QSet<QString> m_selectedLeftovers;
    std::optional<QString> m_alertMessage;
    bool m_appeared = false;
    bool m_listRefreshPending = false;
    qsizetype m_rowLimit = kRowsPerPage;

    QLineEdit* m_search;
    QComboBox* m_sort;
    MinimalButton* m_rescan;
    QLabel* m_progress;
    QLabel* m_body;
    QScrollArea* m_scroll;
    QVBoxLayout* m_rowsBox;
    QHash<QString, AppCleanerRow*> m_rows;
    QPointer<SheetOverlay> m_detailOverlay;
    QPointer<AppCleanerDetail> m_detail;
    QPointer<SheetOverlay> m_confirmationOverlay;
    QPointer<CleanerAlert> m_confirmation;
    QPointer<SheetOverlay> m_alertOverlay;
    QPointer<CleanerAlert> m_alert;
};

}  // namespace vantle
