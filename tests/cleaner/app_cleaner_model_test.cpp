/*
 * Checks how the model turns background work into a list of applications that can be searched and
 * sorted. The pure filter is tested on records built by hand. The other tests write desktop
 * entries into a CleanerFixture, start scan() and spin the event loop until the flags and counters
 * say the work has settled. Between them they cover the order of results (list, sizes, dates), the
 * dropping of what an earlier scan still delivers, updates to single records, and how often the
 * change signals fire.
 */
#include "cleaner/app_cleaner_model.h"

#include "cleaner/cleaner_work_pool.h"

#include "support/cleaner_fixture.h"
#include "support/event_loop.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::CleanerFixture;
using test::spinUntil;

// Without a bundleId the record gets its lower-cased name as one, so a search can match through
// either. The path doubles as the id, as it does in scanned records.
InstalledApp app(const QString& path, const QString& name, const QString& bundleId = QString()) {
    InstalledApp a;
    a.id = a.path = path;
    a.name = name;
    a.bundleId = bundleId.isEmpty() ? name.toLower() : bundleId;
    return a;
}

QStringList names(const QList<InstalledApp>& apps) {
    QStringList out;
    for (const InstalledApp& a : apps) out.append(a.name);
    return out;
}

// The records leave gaps on purpose: zed and beta have no date, Gamma has neither app size nor
// leftovers. Sorted by lastUsed, Gamma (3000) precedes Alpha (2000), and the two undated ones
// follow in input order, zed before beta, although by name they would be the other way round.
TEST(AppCleanerModel, FiltersBySearchAndSortsStably) {
    InstalledApp zed = app("/apps/zed.desktop", "zed");
    InstalledApp alpha = app("/apps/Alpha.desktop", "Alpha", "org.example.alpha");
    InstalledApp beta = app("/opt/tools/beta.desktop", "beta");
    InstalledApp gamma = app("/apps/gamma.desktop", "Gamma");
    alpha.lastUsed = QDateTime::fromSecsSinceEpoch(2000);
    gamma.lastUsed = QDateTime::fromSecsSinceEpoch(3000);
    zed.appBytes = 500;
    // beta has no appBytes, yet its 700 bytes of leftovers put it ahead of Alpha (600) and zed
    // (500) when sorting by size.
    beta.leftovers = {{"/l", "/l", "Caches", 700}};
    alpha.appBytes = 600;
    // Alpha's bundleId is the only place where "example" occurs, and beta's path the only one with
    // "tools/", so those two searches show that id and path are searched as well as the name.
    // Blanks around a search are dropped; one of blanks alone keeps all four records.
    const QList<InstalledApp> apps{zed, alpha, beta, gamma};

    const struct {
        QString search;
        AppCleanerSort sort;
        QStringList expected;
    } cases[] = {
        {"", AppCleanerSort::lastUsed, {"Gamma", "Alpha", "zed", "beta"}},
        {"   \n", AppCleanerSort::name, {"Alpha", "beta", "Gamma", "zed"}},
        {"", AppCleanerSort::size, {"beta", "Alpha", "zed", "Gamma"}},
        {"ALP", AppCleanerSort::name, {"Alpha"}},
        {"example", AppCleanerSort::name, {"Alpha"}},
        {" tools/ ", AppCleanerSort::name, {"beta"}},
        {"nothing", AppCleanerSort::name, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(AppCleanerModel::filtered(apps, c.search, c.sort)), c.expected) << c.search.toStdString();
    }
}

// A Turkish keyboard's capital i, its dotless small one, German's sharp s.
TEST(AppCleanerModel, ASearchFindsANameWhateverTheLetterCaseOfEither) {
    // Lower-casing both sides would not be enough here: "STRASSE" has to meet "Straßenbahn", where
    // one letter stands against two, and dotted and dotless i have to count as the same letter in
    // both directions.
    const QList<InstalledApp> apps{app("/apps/radio.desktop", "Internet Radio"),
                                   app("/apps/maps.desktop", "İstanbul Maps"),
                                   app("/apps/tram.desktop", "Straßenbahn")};
    const struct {
        const char* search;
        QStringList expected;
    } cases[] = {
        {"İNTERNET", {"Internet Radio"}},
        {"ıstanbul", {"İstanbul Maps"}},
        {"ISTANBUL", {"İstanbul Maps"}},
        {"STRASSE", {"Straßenbahn"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(AppCleanerModel::filtered(apps, QString::fromUtf8(c.search), AppCleanerSort::name)), c.expected)
            << c.search;
    }
}

TEST(AppCleanerModel, AppliesUpdatesToTheRightRecordAndIgnoresThoseOfGoneApplications) {
    CleanerFixture f;
    CleanerFixture::entry(f.userApplications(), "a.desktop", "A", "/bin/a");
    CleanerFixture::entry(f.userApplications(), "b.desktop", "B", "/bin/b");
    AppCleanerModel model(f.locations());
    model.scan();
    // Waits for the list, both sizes and the dates, so that no late background result changes a
    // record between the checks below.
    ASSERT_TRUE(
        spinUntil([&] { return !model.isScanning() && !model.isEnrichingLastUsed() && model.sizesMeasured() == 2; }));
    const QString a = f.userApplications() + "/a.desktop";
    QSignalSpy ready(&model, &AppCleanerModel::leftoversReadyForPathChanged);
    model.updateApp(a, {.leftovers = QList<AppLeftover>{{"/x", "/x", "Caches", 5}}, .leftoversLoaded = true});
    // This update sets only the loaded flag. Fields left out keep their value in the record, so
    // the 5 bytes of leftovers from the call before must survive it.
    model.updateApp(a, {.leftoversLoaded = true});
    // The signal fires for each of the two updates, though the path it reports is the same both
    // times.
    EXPECT_EQ(ready.size(), 2);
    EXPECT_EQ(model.leftoversReadyForPath(), a);
    ASSERT_NE(model.app(a), nullptr);
    EXPECT_EQ(model.app(a)->leftoverBytes(), 5);
    EXPECT_EQ(model.app(a)->totalBytes(), model.app(a)->appBytes.value() + 5);

    model.removeApp(a);
    EXPECT_EQ(names(model.apps()), QStringList{"B"});
    // A result may arrive after its application was removed. It must neither bring the record back
    // nor land on B, which has now moved to the front of the list.
    model.updateApp(a, {.appBytes = 1});
    EXPECT_EQ(model.app(a), nullptr);
    EXPECT_EQ(names(model.displayedApps()), QStringList{"B"});
}

TEST(AppCleanerModel, PublishesOnlyTheLatestScanThenSizesThenDates) {
    CleanerFixture f;
    const QString tool = CleanerFixture::write(f.locations().home + "/Apps/Tool.AppImage", QByteArray(50000, 't'));
    CleanerFixture::entry(f.userApplications(), "tool.desktop", "Tool", tool);
    // The date lies in 2030 so that it beats the access time of the AppImage just written; the
    // later of the two becomes lastUsed.
    CleanerFixture::write(f.locations().recentlyUsedFile(),
                          R"(<xbel xmlns:bookmark="b"><bookmark><bookmark:application name="Tool" )"
                          R"(modified="2030-01-01T00:00:00Z"/></bookmark></xbel>)");
    AppCleanerModel model(f.locations());
    QSignalSpy scanning(&model, &AppCleanerModel::isScanningChanged);
    QSignalSpy apps(&model, &AppCleanerModel::appsChanged);
    model.scan();
    // The second call comes before the event loop has run, so the first scan is still under way
    // and its results must not be published.
    model.scan();
    EXPECT_EQ(model.scanGeneration(), 2);
    // What each change of the list and the flags looked like, in order.
    QStringList events;
    // Records whether the size was already there when the flag changed. Indexing apps()[0] relies
    // on the list being published before the dates begin.
    QObject::connect(&model, &AppCleanerModel::isEnrichingLastUsedChanged, [&] {
        events << QString("enriching=%1 sized=%2")
                      .arg(model.isEnrichingLastUsed())
                      .arg(model.apps()[0].appBytes.has_value());
    });
    // Connected after both scan() calls, so events holds only the switch to off, while the
    // scanning spy has counted the two switches to on as well.
    QObject::connect(&model, &AppCleanerModel::isScanningChanged,
                     [&] { events << QString("scanning=%1").arg(model.isScanning()); });
    ASSERT_TRUE(spinUntil([&] { return events.contains("enriching=0 sized=1"); }));
    EXPECT_EQ(events, QStringList({"scanning=0", "enriching=1 sized=1", "enriching=0 sized=1"}));
    EXPECT_EQ(scanning.size(), 3);  // on, on again, off once
    ASSERT_EQ(model.apps().size(), 1);
    EXPECT_GE(model.apps()[0].appBytes.value(), 50000);
    EXPECT_EQ(model.apps()[0].lastUsed, QDateTime::fromString("2030-01-01T00:00:00Z", Qt::ISODate));
    EXPECT_EQ(model.displayedApps().size(), 1);
    // Two scans were started for one application, but only the latest scan's measurement counts.
    EXPECT_EQ(model.sizesMeasured(), 1);
}

// Starts a leftovers search on a record of the first scan and scans again at once, so the search's
// result belongs to a list that has been replaced.
TEST(AppCleanerModel, DropsLeftoversAndSizesOfAnEarlierScan) {
    CleanerFixture f;
    CleanerFixture::entry(f.userApplications(), "org.example.A.desktop", "A", "/bin/a");
    CleanerFixture::write(f.locations().cacheHome + "/org.example.A/x", "x");
    AppCleanerModel model(f.locations());
    model.scan();
    ASSERT_TRUE(spinUntil([&] { return !model.isScanning(); }));
    // value(0) yields an empty record when the list is empty, where an index would be out of
    // range. That matters most in the polled conditions below.
    const InstalledApp first = model.apps().value(0);
    model.loadLeftovers(first);
    model.scan();
    ASSERT_TRUE(
        spinUntil([&] { return !model.isScanning() && !model.isEnrichingLastUsed() && model.sizesMeasured() == 1; }));
    // Whatever the first scan's search found has arrived by now, and was dropped.
    CleanerWorkPool::shared().waitForDone();
    // An idle pool only means that the workers are done. What they posted to the main thread still
    // has to be handled there before the next check can prove anything.
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_FALSE(model.apps().value(0).leftoversLoaded);
    // The same search on a record of the current scan is accepted and finds the one cache folder
    // named after the entry's id. This shows that the result above was missing because it was
    // stale, not because there was nothing to find.
    model.loadLeftovers(model.apps().value(0));
    ASSERT_TRUE(spinUntil([&] { return model.apps().value(0).leftoversLoaded; }));
    EXPECT_EQ(model.apps().value(0).leftovers.size(), 1);
}

TEST(AppCleanerModel, TakesResultsInBatchesAndFiltersOncePerBatch) {
    CleanerFixture f;
    constexpr int kEntries = 400;
    for (int i = 0; i < kEntries; ++i) {
        CleanerFixture::entry(f.userApplications(), QString("org.example.App%1.desktop").arg(i),
                              QString("App %1").arg(i), "/bin/true");
    }
    AppCleanerModel model(f.locations());
    model.setSort(AppCleanerSort::name);
    QSignalSpy filtered(&model, &AppCleanerModel::displayedAppsChanged);
    QSignalSpy changed(&model, &AppCleanerModel::appsChanged);
    // isEnrichingLastUsed() is also false before the dates begin, so the wait needs this flag to
    // tell "finished" from "not started".
    bool datesBegan = false;
    QObject::connect(&model, &AppCleanerModel::isEnrichingLastUsedChanged, [&] { datesBegan = true; });
    model.scan();
    ASSERT_TRUE(spinUntil([&] { return datesBegan && !model.isEnrichingLastUsed(); }, 60000));
    EXPECT_EQ(model.sizesMeasured(), kEntries);
    ASSERT_EQ(model.displayedApps().size(), kEntries);
    // The displayed list is a filtered copy, so it must have been refreshed after the last sizes
    // came in, not only when the scan ended.
    for (const InstalledApp& app : model.displayedApps()) EXPECT_TRUE(app.appBytes.has_value());
    EXPECT_EQ(model.displayedApps().first().name, "App 0");
    // Names compare as text, not by number: "App 99" sorts after "App 399" because 9 is greater
    // than 3.
    EXPECT_EQ(model.displayedApps().last().name, "App 99");
    // One per result was 400 and more; a batch takes what a tenth of a second brought.
    EXPECT_LT(filtered.count(), kEntries / 4);
    EXPECT_LT(changed.count(), kEntries / 4);
}

}  // namespace
}  // namespace vantle
