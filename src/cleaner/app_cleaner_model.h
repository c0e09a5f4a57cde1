#pragma once

#include "cleaner/app_cleaner_sort.h"
#include "cleaner/app_removal.h"
#include "cleaner/cleaner_locations.h"
#include "cleaner/installed_app.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace vantle {

// The changes a result makes to one application; what is absent stays.
struct AppUpdate {
    std::optional<qint64> appBytes;
    std::optional<QDateTime> lastUsed;
    std::optional<QList<AppLeftover>> leftovers;
    std::optional<bool> leftoversLoaded;
};

// Changes for several applications, applied together: the list is filtered
// and sorted once for all of them.
using AppUpdates = QList<std::pair<QString, AppUpdate>>;

// What moving to the Trash did: the paths moved, in order, and the failure
// that stopped it (empty when there was none).
struct TrashOutcome {
    QStringList moved;
    QString failure;
};

// The result of a removal from the detail: the alert's text, and whether the
// detail closes (only when everything asked for moved).
struct RemovalResult {
    QString message;
    bool closesDetail = false;
};

// The Cleaner tab's state: the applications of the last scan with their
// sizes, last-use dates and leftovers, the search and the sort, and the list
// they make. Owned by its view; everything published is assigned on the main
// thread. Work runs on `CleanerWorkPool`; a result is applied only while the
// scan it was started under is the current one.
class AppCleanerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<InstalledApp> apps READ apps NOTIFY appsChanged)
    Q_PROPERTY(QList<InstalledApp> displayedApps READ displayedApps NOTIFY displayedAppsChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(AppCleanerSort sort READ sort WRITE setSort NOTIFY sortChanged)
    Q_PROPERTY(bool isEnrichingLastUsed READ isEnrichingLastUsed NOTIFY isEnrichingLastUsedChanged)
    Q_PROPERTY(int sizesMeasured READ sizesMeasured NOTIFY sizesMeasuredChanged)
public:
    explicit AppCleanerModel(QObject* parent = nullptr);
    AppCleanerModel(CleanerLocations locations, QObject* parent = nullptr);
    ~AppCleanerModel() override;

    const QList<InstalledApp>& apps() const { return m_apps; }
    const QList<InstalledApp>& displayedApps() const { return m_displayedApps; }
    bool isScanning() const { return m_isScanning; }
    const QString& search() const { return m_search; }
    void setSearch(const QString& search);
    AppCleanerSort sort() const { return m_sort; }
    void setSort(AppCleanerSort sort);
    const std::optional<QString>& leftoversReadyForPath() const { return m_leftoversReadyForPath; }
    bool isEnrichingLastUsed() const { return m_isEnrichingLastUsed; }
    // Applications whose size the current run has delivered: the progress.
    int sizesMeasured() const { return m_sizesMeasured; }
    int scanGeneration() const { return m_scanGeneration; }
    const CleanerLocations& locations() const { return m_locations; }
    const InstalledApp* app(const QString& path) const;

    virtual void scan();
    virtual void applyFilter();
    virtual void updateApp(const QString& path, const AppUpdate& update);
    void updateApps(const AppUpdates& updates);
    virtual void removeApp(const QString& path);
    virtual void loadLeftovers(const InstalledApp& app);
    virtual void enrichSizesAndDates(int generation);
    virtual TrashOutcome moveToTrash(const QStringList& paths);

    // What a removal would move, or why it is refused; the view shows it for
    // confirmation.
    RemovalPlan removalPlan(const InstalledApp& app, const QSet<QString>& selectedLeftovers, bool includeApp) const;
    // Moves the paths of a plan made before, and no others, after checking
    // that each is still what was planned; corrects the list in place: moved
    // items go, what failed stays.
    RemovalResult trashFromDetail(const InstalledApp& app, const RemovalPlan& plan);

    // The filter and sort on their own.
    static QList<InstalledApp> filtered(const QList<InstalledApp>& apps, const QString& search, AppCleanerSort sort);

    // Workers' results wait this long at most, gathered, before the list takes them.
    static constexpr int kBatchIntervalMs = 100;

Q_SIGNALS:
    void appsChanged();
    void displayedAppsChanged();
    void isScanningChanged();
    void searchChanged();
    void sortChanged();
    // Every time leftovers are stored, also for the same path again.
    void leftoversReadyForPathChanged();
    void isEnrichingLastUsedChanged();
    void sizesMeasuredChanged();

private:
    class ResultBatch;
    // Hands a worker's result to the main thread with the others of its batch.
    static void deliver(const QPointer<AppCleanerModel>& self, const std::shared_ptr<ResultBatch>& batch,
                        const QString& path, const AppUpdate& update);
    void applyBatch(const std::shared_ptr<ResultBatch>& batch);
    void setApps(QList<InstalledApp> apps);
    void setIsScanning(bool scanning);
    void setIsEnrichingLastUsed(bool enriching);
    void setSizesMeasured(int count);
    void startDatePhase(int generation);

    CleanerLocations m_locations;
    QList<InstalledApp> m_apps;
    QList<InstalledApp> m_displayedApps;
    bool m_isScanning = false;
    QString m_search;
    AppCleanerSort m_sort = AppCleanerSort::lastUsed;
    std::optional<QString> m_leftoversReadyForPath;
    bool m_isEnrichingLastUsed = false;
    int m_sizesMeasured = 0;
    int m_scanGeneration = 0;
    int m_sizesExpected = 0;
    // Where each application is in `m_apps`.
    QHash<QString, qsizetype> m_indexOfPath;
    // Tells the work of an earlier scan to stop early; its results are dropped anyway.
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    // The results of the current scan's workers not yet applied; a new scan starts a new one.
    std::shared_ptr<ResultBatch> m_batch;
};

}  // namespace vantle
