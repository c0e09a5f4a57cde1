#include "cleaner/app_cleaner_model.h"

#include "cleaner/app_scanner.h"
#include "cleaner/cleaner_work_pool.h"
#include "cleaner/disk_usage.h"
#include "cleaner/last_use_finder.h"
#include "cleaner/leftover_finder.h"
#include "cleaner/recently_used_list.h"
#include "platform/serial_queue.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace vantle {
namespace {

using Cancel = std::shared_ptr<std::atomic<bool>>;

qint64 bytesOf(const InstalledApp& app, const std::atomic<bool>* cancelled) {
    qint64 sum = DiskUsage::sizeOfItem(app.path, DiskUsage::kTimeLimit, cancelled);
    for (const QString& own : app.ownFiles) sum += DiskUsage::sizeOfItem(own, DiskUsage::kTimeLimit, cancelled);
    return sum;
}

}  // namespace

AppCleanerModel::AppCleanerModel(QObject* parent) : AppCleanerModel(CleanerLocations::current(), parent) {}

AppCleanerModel::AppCleanerModel(CleanerLocations locations, QObject* parent)
    : QObject(parent), m_locations(std::move(locations)), m_cancelled(std::make_shared<std::atomic<bool>>(false)) {}

AppCleanerModel::~AppCleanerModel() { m_cancelled->store(true); }

const InstalledApp* AppCleanerModel::app(const QString& path) const {
    for (const InstalledApp& candidate : m_apps) {
        if (candidate.path == path) return &candidate;
    }
    return nullptr;
}

void AppCleanerModel::setSearch(const QString& search) {
    if (search == m_search) return;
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
    m_cancelled->store(true);
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    setIsScanning(true);
    QPointer<AppCleanerModel> self(this);
    CleanerWorkPool::shared().start([self, generation, locations = m_locations] {
        QList<InstalledApp> list = AppScanner::scan(locations);
        platform::onMain([self, generation, list = std::move(list)] {
            if (!self || self->m_scanGeneration != generation) return;
            self->m_apps = list;
            Q_EMIT self->appsChanged();
            self->setSizesMeasured(0);
            self->setIsScanning(false);
            self->applyFilter();
            self->enrichSizesAndDates(generation);
        });
    });
}

QList<InstalledApp> AppCleanerModel::filtered(const QList<InstalledApp>& apps, const QString& search,
                                              AppCleanerSort sort) {
    const QString query = search.trimmed().toLower();
    QList<InstalledApp> out;
    for (const InstalledApp& app : apps) {
        if (query.isEmpty() || app.name.toLower().contains(query) || app.bundleId.toLower().contains(query) ||
            app.path.toLower().contains(query)) {
            out.append(app);
        }
    }
    switch (sort) {
    case AppCleanerSort::lastUsed:
        std::stable_sort(out.begin(), out.end(), [](const InstalledApp& a, const InstalledApp& b) {
            if (!b.lastUsed) return a.lastUsed.has_value();
            return a.lastUsed && *a.lastUsed > *b.lastUsed;
        });
        break;
    case AppCleanerSort::name: {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(out.begin(), out.end(), [&collator](const InstalledApp& a, const InstalledApp& b) {
            return collator.compare(a.name, b.name) < 0;
        });
        break;
    }
    case AppCleanerSort::size:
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

void AppCleanerModel::updateApp(const QString& path, const AppUpdate& update) {
    const auto it = std::find_if(m_apps.begin(), m_apps.end(), [&](const InstalledApp& a) { return a.path == path; });
    if (it == m_apps.end()) return;
    InstalledApp copy = *it;
    if (update.appBytes) copy.appBytes = update.appBytes;
    if (update.lastUsed) copy.lastUsed = update.lastUsed;
    if (update.leftovers) copy.leftovers = *update.leftovers;
    if (update.leftoversLoaded) copy.leftoversLoaded = *update.leftoversLoaded;
    *it = copy;
    Q_EMIT appsChanged();
    if (update.leftoversLoaded && *update.leftoversLoaded) {
        m_leftoversReadyForPath = path;
        Q_EMIT leftoversReadyForPathChanged();
    }
    applyFilter();
}

void AppCleanerModel::removeApp(const QString& path) {
    m_apps.removeIf([&](const InstalledApp& a) { return a.path == path; });
    Q_EMIT appsChanged();
    applyFilter();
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
                self->updateApp(path, {.leftovers = found, .leftoversLoaded = true});
            });
        });
}

void AppCleanerModel::enrichSizesAndDates(int generation) {
    if (m_apps.isEmpty()) return;
    QPointer<AppCleanerModel> self(this);
    const auto remaining = std::make_shared<int>(int(m_apps.size()));
    for (const InstalledApp& app : m_apps) {
        CleanerWorkPool::shared().start([self, generation, remaining, cancel = m_cancelled, app] {
            const qint64 bytes = cancel->load() ? 0 : bytesOf(app, cancel.get());
            platform::onMain([self, generation, remaining, path = app.path, bytes] {
                if (!self || self->m_scanGeneration != generation) return;
                self->updateApp(path, {.appBytes = bytes});
                self->setSizesMeasured(self->m_sizesMeasured + 1);
                // Every size is in before the dates begin.
                if (--*remaining == 0) self->startDatePhase(generation);
            });
        });
    }
}

void AppCleanerModel::startDatePhase(int generation) {
    setIsEnrichingLastUsed(true);
    QPointer<AppCleanerModel> self(this);
    CleanerWorkPool::shared().start([self, generation, cancel = m_cancelled, apps = m_apps,
                                     file = m_locations.recentlyUsedFile()] {
        const RecentlyUsedList recent = RecentlyUsedList::read(file);
        for (const InstalledApp& app : apps) {
            if (cancel->load()) break;
            if (const auto date = LastUseFinder::lastUsedDate(app, recent)) {
                platform::onMain([self, generation, path = app.path, date = *date] {
                    if (self && self->m_scanGeneration == generation) self->updateApp(path, {.lastUsed = date});
                });
            }
        }
        platform::onMain([self, generation] {
            if (self && self->m_scanGeneration == generation) self->setIsEnrichingLastUsed(false);
        });
    });
}

TrashOutcome AppCleanerModel::moveToTrash(const QStringList& paths) {
    TrashOutcome outcome;
    for (const QString& path : paths) {
        QFile item(path);
        if (!item.moveToTrash()) {
            outcome.failure = QStringLiteral("Could not move ") + path + QStringLiteral(" to Trash");
            if (!item.errorString().isEmpty()) outcome.failure += QStringLiteral(": ") + item.errorString();
            break;
        }
        outcome.moved.append(path);
    }
    return outcome;
}

RemovalPlan AppCleanerModel::removalPlan(const InstalledApp& app, const QSet<QString>& selectedLeftovers,
                                         bool includeApp) const {
    return AppRemoval::plan(app, selectedLeftovers, includeApp, m_locations,
                            QCoreApplication::applicationFilePath());
}

RemovalResult AppCleanerModel::trashFromDetail(const InstalledApp& app, const QSet<QString>& selectedLeftovers,
                                               bool includeApp) {
    const RemovalPlan plan = removalPlan(app, selectedLeftovers, includeApp);
    if (!plan.refusal.isEmpty()) return {plan.refusal, false};
    if (plan.paths.isEmpty()) return {QStringLiteral("Nothing was selected"), false};
    const QStringList appPaths = includeApp ? AppRemoval::appPaths(app, m_locations) : QStringList();
    const TrashOutcome outcome = moveToTrash(plan.paths);
    const bool appMoved = includeApp && std::all_of(appPaths.cbegin(), appPaths.cend(), [&](const QString& path) {
                              return outcome.moved.contains(path);
                          });
    if (appMoved) {
        removeApp(app.path);
    } else if (const InstalledApp* current = this->app(app.path)) {
        QList<AppLeftover> remaining = current->leftovers;
        remaining.removeIf([&](const AppLeftover& item) { return outcome.moved.contains(item.path); });
        updateApp(app.path, {.leftovers = remaining});
    }
    if (!outcome.failure.isEmpty()) return {outcome.failure, false};
    return {includeApp ? QStringLiteral("Moved ") + app.name + QStringLiteral(" to Trash")
                       : QStringLiteral("Removed selected files"),
            true};
}

}  // namespace vantle
