/*
 * Lists the installed applications, fills in sizes, last-use dates and leftovers in the
 * background, and moves chosen items to the Trash. Enrichment has two phases: one pool job per
 * application measures sizes, and once as many have been applied as were expected, a single job
 * looks up the dates. Workers put these results into a shared batch, which the main thread empties
 * and merges into m_apps before rebuilding m_displayedApps. A scan replaces the generation number,
 * the cancel flag and the batch together, and late results are recognised by comparing against
 * them.
 */
#include "cleaner/app_cleaner_model.h"

#include "cleaner/app_scanner.h"
#include "cleaner/cleaner_work_pool.h"
#include "cleaner/disk_usage.h"
#include "cleaner/last_use_finder.h"
#include "cleaner/leftover_finder.h"
#include "cleaner/recently_used_list.h"
#include "foundation/text_search.h"
#include "platform/serial_queue.h"
#include "platform/trash.h"
#include "settings/developer_mode_store.h"

#include <QCollator>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <vector>

namespace vantle {
namespace {

using Cancel = std::shared_ptr<std::atomic<bool>>;

// The time limit is passed to each call anew, so it applies per item and not to the sum.
qint64 bytesOf(const InstalledApp& app, const std::atomic<bool>* cancelled) {
    qint64 sum = DiskUsage::sizeOfItem(app.path, DiskUsage::kTimeLimit, cancelled);
    for (const QString& own : app.ownFiles) sum += DiskUsage::sizeOfItem(own, DiskUsage::kTimeLimit, cancelled);
    return sum;
}

}  // namespace

// Collects results from several worker threads until the main thread takes them. After an empty
// start, three calls to add return true, false, false, so one request to apply covers all three.
class AppCleanerModel::ResultBatch {
public:
    // Whether this result opened the batch: its opener asks for it to be applied.
    bool add(const QString& path, const AppUpdate& update) {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_updates.append({path, update});
        // The exchange returns the old flag, so the answer is true just for the first result since
        // the last take.
        return !std::exchange(m_applyAsked, true);
    }
    AppUpdates take() {
        const std::lock_guard<std::mutex> hold(m_lock);
        // Cleared under the same lock that empties the list: a result added later opens a new
        // round and asks again. Left set, it would keep later results from ever being scheduled.
        m_applyAsked = false;
        return std::exchange(m_updates, {});
    }

private:
    std::mutex m_lock;
    AppUpdates m_updates;
    bool m_applyAsked = false;
};

AppCleanerModel::AppCleanerModel(QObject* parent) : AppCleanerModel(CleanerLocations::current(), parent) {}

AppCleanerModel::AppCleanerModel(CleanerLocations locations, QObject* parent)
    : QObject(parent),
      m_locations(std::move(locations)),
      m_cancelled(std::make_shared<std::atomic<bool>>(false)),
      m_batch(std::make_shared<ResultBatch>()) {}

// Jobs hold their own share of the flag, so they can still read it after the model is gone.
AppCleanerModel::~AppCleanerModel() { m_cancelled->store(true); }

const InstalledApp* AppCleanerModel::app(const QString& path) const {
    // The pointer returned leads into m_apps, so do not keep it across a change of the list.
    const qsizetype index = m_indexOfPath.value(path, -1);
    return index < 0 ? nullptr : &m_apps[index];
}

void AppCleanerModel::setApps(QList<InstalledApp> apps) {
    m_apps = std::move(apps);
    m_indexOfPath.clear();
    m_indexOfPath.reserve(m_apps.size());
    // The first of two records with one path is the one updates reach.
    for (qsizetype i = m_apps.size() - 1; i >= 0; --i) m_indexOfPath.insert(m_apps[i].path, i);
    Q_EMIT appsChanged();
}

void AppCleanerModel::setSearch(const QString& search) {
    if (search == m_search) return;
    // This stores and announces the text; the displayed list follows when applyFilter runs.
    m_search = search;
    Q_EMIT searchChanged();
}

void AppCleanerModel::setSort(AppCleanerSort sort) {
    if (sort == m_sort) return;
    m_sort = sort;
    Q_EMIT sortChanged();
}

void AppCleanerModel::setIsScanning(bool scanning) {
    m_isScanning = scanning;
    Q_EMIT isScanningChanged();
}

void AppCleanerModel::setIsEnrichingLastUsed(bool enriching) {
    m_isEnrichingLastUsed = enriching;
    Q_EMIT isEnrichingLastUsedChanged();
}

void AppCleanerModel::setSizesMeasured(int count) {
    m_sizesMeasured = count;
    Q_EMIT sizesMeasuredChanged();
}

void AppCleanerModel::scan() {
    const int generation = ++m_scanGeneration;
    // The old flag is set and then replaced, not reset: jobs of the earlier scan share it, and
    // setting it back to false would let them carry on.
    m_cancelled->store(true);
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    m_batch = std::make_shared<ResultBatch>();
    setIsScanning(true);
    QPointer<AppCleanerModel> self(this);
    CleanerWorkPool::shared().start([self, generation, locations = m_locations] {
        QList<InstalledApp> list = AppScanner::scan(locations);
        platform::onMain([self, generation, list = std::move(list)] {
            // Checked on the main thread, where the generation changes, because another scan may
            // have begun while this one was listing.
            if (!self || self->m_scanGeneration != generation) return;
            DeveloperModeStore::shared().log(QStringLiteral("listed %1 applications").arg(list.size()),
                                             QStringLiteral("cleaner"));
            // The list and the zeroed count must be in place before enrichment, which takes its
            // jobs from m_apps and counts its results towards the number of them.
            self->setApps(list);
            self->setSizesMeasured(0);
            self->setIsScanning(false);
            self->applyFilter();
            self->enrichSizesAndDates(generation);
        });
    });
}

QList<InstalledApp> AppCleanerModel::filtered(const QList<InstalledApp>& apps, const QString& search,
                                              AppCleanerSort sort) {
    const TextSearch query(search);
    QList<InstalledApp> out;
    out.reserve(apps.size());
    for (const InstalledApp& app : apps) {
        if (query.matches(app.name) || query.matches(app.bundleId) || query.matches(app.path)) {
            out.append(app);
        }
    }
    switch (sort) {
    case AppCleanerSort::lastUsed:
        // Newest first, undated last. Two undated applications compare as equal in both
        // directions, which the sort requires, and so keep their order from the scan.
        std::stable_sort(out.begin(), out.end(), [](const InstalledApp& a, const InstalledApp& b) {
            if (!b.lastUsed) return a.lastUsed.has_value();
            return a.lastUsed && *a.lastUsed > *b.lastUsed;
        });
        break;
    case AppCleanerSort::name: {
        // One key per name, made once: comparing through the collator costs a
        // conversion per comparison.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Each key carries the position of its record, so the sort moves small pairs and the
        // records are then moved once each, in key order.
        std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
        keys.reserve(out.size());
        // Lower case first: not every collator's keys honour its case setting.
        for (qsizetype i = 0; i < out.size(); ++i) keys.emplace_back(collator.sortKey(out[i].name.toLower()), i);
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
        QList<InstalledApp> sorted;
        sorted.reserve(out.size());
        for (const auto& key : keys) sorted.append(std::move(out[key.second]));
        out = std::move(sorted);
        break;
    }
    case AppCleanerSort::size:
        // Largest first; equal sizes keep the order of the scan.
        std::stable_sort(out.begin(), out.end(),
                         [](const InstalledApp& a, const InstalledApp& b) { return a.totalBytes() > b.totalBytes(); });
        break;
    }
    return out;
}

void AppCleanerModel::applyFilter() {
    m_displayedApps = filtered(m_apps, m_search, m_sort);
    Q_EMIT displayedAppsChanged();
}

void AppCleanerModel::updateApp(const QString& path, const AppUpdate& update) { updateApps({{path, update}}); }

void AppCleanerModel::updateApps(const AppUpdates& updates) {
    QStringList leftoversReady;
    bool changed = false;
    for (const auto& [path, update] : updates) {
        const qsizetype index = m_indexOfPath.value(path, -1);
        // The application may have been removed while its result was under way.
        if (index < 0) continue;
        InstalledApp& app = m_apps[index];
        if (update.appBytes) app.appBytes = update.appBytes;
        if (update.lastUsed) app.lastUsed = update.lastUsed;
        if (update.leftovers) app.leftovers = *update.leftovers;
        if (update.leftoversLoaded) app.leftoversLoaded = *update.leftoversLoaded;
        // Just an update that sets the flag to true announces leftovers; one that merely corrects
        // the list, as after a partial removal, does not.
        if (update.leftoversLoaded && *update.leftoversLoaded) leftoversReady.append(path);
        changed = true;
    }
    if (!changed) return;
    Q_EMIT appsChanged();
    // Announced after every change is stored, so a listener that looks up the path finds its
    // leftovers. The property holds a single path, hence one signal for each.
    for (const QString& path : std::as_const(leftoversReady)) {
        m_leftoversReadyForPath = path;
        Q_EMIT leftoversReadyForPathChanged();
    }
    applyFilter();
}

void AppCleanerModel::removeApp(const QString& path) {
    QList<InstalledApp> apps = m_apps;
    apps.removeIf([&](const InstalledApp& a) { return a.path == path; });
    // Removal shifts the positions behind it, so the list goes through setApps, which rebuilds the
    // index.
    setApps(std::move(apps));
    applyFilter();
}

void AppCleanerModel::deliver(const QPointer<AppCleanerModel>& self, const std::shared_ptr<ResultBatch>& batch,
                              const QString& path, const AppUpdate& update) {
    // Whoever opened the batch schedules it; the others leave their result and return. Ten results
    // within one interval thus cost one timer and one sort.
    if (!batch->add(path, update)) return;
    platform::onMain([self, batch] {
        if (!self) return;
        // The timer is started from the main thread, which runs an event loop; with the model as
        // context, Qt drops the callback if the model is destroyed first.
        QTimer::singleShot(kBatchIntervalMs, self.data(), [model = self.data(), batch] { model->applyBatch(batch); });
    });
}

void AppCleanerModel::applyBatch(const std::shared_ptr<ResultBatch>& batch) {
    // A batch of an earlier scan is dropped with its results.
    if (batch != m_batch) return;
    const AppUpdates updates = batch->take();
    // The end of the date phase may have emptied the batch before its timer fires.
    if (updates.isEmpty()) return;
    // Counted from the results and not from the list, so the size of an application removed
    // meanwhile still counts and the total can reach m_sizesExpected.
    const int sizes = int(std::count_if(updates.cbegin(), updates.cend(),
                                        [](const auto& entry) { return entry.second.appBytes.has_value(); }));
    updateApps(updates);
    // A batch of dates alone must stop here: the count still equals the expected number, and going
    // on would start the date phase again.
    if (sizes == 0) return;
    setSizesMeasured(m_sizesMeasured + sizes);
    // Every size is in before the dates begin.
    if (m_sizesMeasured == m_sizesExpected) startDatePhase(m_scanGeneration);
}

void AppCleanerModel::loadLeftovers(const InstalledApp& app) {
    if (app.leftoversLoaded) return;
    const int generation = m_scanGeneration;
    QPointer<AppCleanerModel> self(this);
    CleanerWorkPool::shared().start(
        [self, generation, cancel = m_cancelled, finder = LeftoverFinder(m_locations), app] {
            QList<AppLeftover> found = finder.findLeftovers(app.bundleId, app.name, cancel.get());
            platform::onMain([self, generation, path = app.path, found = std::move(found)] {
                if (!self || self->m_scanGeneration != generation) return;
                // Both fields travel in one update, so the leftovers are stored by the time they
                // are announced as ready.
                self->updateApp(path, {.leftovers = found, .leftoversLoaded = true});
            });
        });
}

void AppCleanerModel::enrichSizesAndDates(int generation) {
    if (m_apps.isEmpty() || generation != m_scanGeneration) return;
    QPointer<AppCleanerModel> self(this);
    // Each job delivers exactly one size, so this is the count at which the date phase begins.
    m_sizesExpected = int(m_apps.size());
    for (const InstalledApp& app : std::as_const(m_apps)) {
        CleanerWorkPool::shared().start([self, batch = m_batch, cancel = m_cancelled, app] {
            // A cancelled job still delivers, with 0; by then the batch is no longer current or
            // the model is gone, so the zero reaches no list.
            const qint64 bytes = cancel->load() ? 0 : bytesOf(app, cancel.get());
            deliver(self, batch, app.path, {.appBytes = bytes});
        });
    }
}

void AppCleanerModel::startDatePhase(int generation) {
    setIsEnrichingLastUsed(true);
    QPointer<AppCleanerModel> self(this);
    // One job serves all applications, so the recently used file is read once. It works on its own
    // copy of the list, which the main thread may change meanwhile.
    CleanerWorkPool::shared().start([self, generation, batch = m_batch, cancel = m_cancelled, apps = m_apps,
                                     file = m_locations.recentlyUsedFile()] {
        const RecentlyUsedList recent = RecentlyUsedList::read(file);
        for (const InstalledApp& app : apps) {
            if (cancel->load()) break;
            // Without a date nothing is delivered, and the application keeps the value it had.
            if (const auto date = LastUseFinder::lastUsedDate(app, recent)) {
                deliver(self, batch, app.path, {.lastUsed = *date});
            }
        }
        // The dates still gathered are applied before the phase ends.
        platform::onMain([self, generation, batch] {
            if (!self || self->m_scanGeneration != generation) return;
            self->applyBatch(batch);
            self->setIsEnrichingLastUsed(false);
        });
    });
}

TrashOutcome AppCleanerModel::moveToTrash(const QStringList& paths) {
    TrashOutcome outcome;
    for (const QString& path : paths) {
        const platform::Trash::Outcome moved = platform::Trash::moveItem(path);
        if (!moved.moved) {
            outcome.failure = QStringLiteral("Could not move ") + path + QStringLiteral(" to Trash");
            if (!moved.error.isEmpty()) outcome.failure += QStringLiteral(": ") + moved.error;
            // The first failure ends the run: if the second of three paths fails, moved holds the
            // first and the third is not touched.
            break;
        }
        outcome.moved.append(path);
    }
    return outcome;
}

RemovalPlan AppCleanerModel::removalPlan(const InstalledApp& app, const QSet<QString>& selectedLeftovers,
                                         bool includeApp) const {
    return AppRemoval::plan(app, selectedLeftovers, includeApp, m_locations, QCoreApplication::applicationFilePath());
}

RemovalResult AppCleanerModel::trashFromDetail(const InstalledApp& app, const RemovalPlan& plan) {
    if (!plan.refusal.isEmpty()) return {plan.refusal, false};
    if (plan.paths.isEmpty()) return {QStringLiteral("Nothing was selected"), false};
    const bool includeApp = plan.includesApp;
    // Planned again over the same items only: what arrived since is not asked
    // for, and what changed since is not moved.
    const QSet<QString> planned(plan.paths.cbegin(), plan.paths.cend());
    // The paths of the old plan serve as the selection, which works because a leftover's id is its
    // path.
    const RemovalPlan now = removalPlan(app, planned, includeApp);
    if (!now.refusal.isEmpty()) return {now.refusal, false};
    // The comparison includes the order, and a single difference refuses the whole removal before
    // anything moves.
    if (now.paths != plan.paths) {
        return {QStringLiteral("What would move changed since it was listed; nothing was moved"), false};
    }
    // Taken before the move, since appPaths leaves out what no longer exists. Afterwards the list
    // could be empty, and all_of over an empty list is true even if nothing moved.
    const QStringList appPaths = includeApp ? AppRemoval::appPaths(app, m_locations) : QStringList();
    const TrashOutcome outcome = moveToTrash(plan.paths);
    const bool appMoved = includeApp && std::all_of(appPaths.cbegin(), appPaths.cend(),
                                                    [&](const QString& path) { return outcome.moved.contains(path); });
    if (appMoved) {
        removeApp(app.path);
    } else if (const InstalledApp* current = this->app(app.path)) {
        // Starts from the model's current record, as the caller's copy may be older than the last
        // update.
        QList<AppLeftover> remaining = current->leftovers;
        remaining.removeIf([&](const AppLeftover& item) { return outcome.moved.contains(item.path); });
        updateApp(app.path, {.leftovers = remaining});
    }
    // Reported after the list is corrected, so items moved before the failure are already gone
    // from it.
    if (!outcome.failure.isEmpty()) return {outcome.failure, false};
    return {includeApp ? QStringLiteral("Moved ") + app.name + QStringLiteral(" to Trash")
                       : QStringLiteral("Removed selected files"),
            true};
}

}  // namespace vantle
