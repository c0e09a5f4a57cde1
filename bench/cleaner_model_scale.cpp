// The Cleaner's model from its scan to its last date over 1,000 and over
// 5,000 desktop entries: the work per entry must not grow with the list.

#include "bench_report.h"

#include "cleaner/app_cleaner_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vantle;

namespace {

constexpr int kRounds = 5;

// Entries in the user's folder, one in ten with a use in the recently-used list.
CleanerLocations generate(const QString& root, int entries) {
    CleanerLocations l;
    l.home = root + "/home";
    l.dataHome = l.home + "/.local/share";
    l.configHome = l.home + "/.config";
    l.cacheHome = l.home + "/.cache";
    l.stateHome = l.home + "/.local/state";
    l.userApplicationFolders = {l.dataHome + "/applications"};
    QDir().mkpath(l.userApplicationFolders[0]);
    QByteArray recent = "<xbel xmlns:bookmark=\"b\">\n";
    for (int i = 0; i < entries; ++i) {
        QFile entry(l.userApplicationFolders[0] + QString("/org.example.App%1.desktop").arg(i));
        entry.open(QIODevice::WriteOnly);
        entry.write(
            QString("[Desktop Entry]\nType=Application\nName=App %1\nExec=app%1 %U\nIcon=app%1\n").arg(i).toUtf8());
        if (i % 10 == 0) {
            recent += QString(
                          "<bookmark href=\"file:///f%1\"><info><metadata><bookmark:applications>"
                          "<bookmark:application name=\"App %1\" modified=\"2026-0%2-01T10:00:00Z\"/>"
                          "</bookmark:applications></metadata></info></bookmark>\n")
                          .arg(i)
                          .arg(1 + i % 9)
                          .toUtf8();
        }
    }
    QFile list(l.recentlyUsedFile());
    list.open(QIODevice::WriteOnly);
    list.write(recent + "</xbel>\n");
    return l;
}

// From scan() until the dates are in, the list sorted by name (the dearest
// order) as every batch arrives.
double modelRun(const CleanerLocations& l, int entries) {
    AppCleanerModel model(l);
    model.setSort(AppCleanerSort::name);
    const auto start = bench::Clock::now();
    model.scan();
    bool datesBegan = false;
    QObject::connect(&model, &AppCleanerModel::isEnrichingLastUsedChanged, [&] { datesBegan = true; });
    while (model.isScanning() || !datesBegan || model.isEnrichingLastUsed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    const double elapsed = bench::nanosecondsBetween(start, bench::Clock::now());
    if (model.displayedApps().size() != entries || model.sizesMeasured() != entries) {
        std::fprintf(stderr, "cleaner_model_scale: %lld of %d listed\n", qlonglong(model.displayedApps().size()),
                     entries);
        std::exit(1);
    }
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    bench::usePrivateHome(QFile::encodeName(root.path() + "/home").toStdString());
    QCoreApplication app(argc, argv);
    const CleanerLocations small = generate(root.path() + "/small", 1000);
    const CleanerLocations large = generate(root.path() + "/large", 5000);
    bench::Samples smallRuns, largeRuns;
    // The first runs read the trees into the cache.
    modelRun(small, 1000);
    modelRun(large, 5000);
    for (int round = 0; round < kRounds; ++round) {
        smallRuns.add(modelRun(small, 1000));
        largeRuns.add(modelRun(large, 5000));
    }
    bench::printFigure("cleaner_model_1000_entries_median", smallRuns.median() / 1e6, "ms", 1);
    bench::printFigure("cleaner_model_5000_entries_median", largeRuns.median() / 1e6, "ms", 1);
    bench::printRatio("cleaner_model_5000_over_1000", largeRuns.median() / smallRuns.median());
    return 0;
}
