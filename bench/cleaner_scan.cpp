// The cleaner's scan and size measurement over a generated tree of 200
// applications with 50,000 files, against `du -sk` over the same tree.

#include "bench_report.h"

#include "cleaner/app_cleaner_model.h"
#include "cleaner/app_scanner.h"
#include "cleaner/disk_usage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>

// Builds a generated home and opt tree in a temporary folder, then times three jobs over it: a
// direct scan with sizes on the calling thread, a du child process, and the model driven through
// the event loop. The two cleaner runs share the locations that generate() returns, while du gets
// the entry folder and the opt folder as paths. An untimed scan and du come first; after that each
// round runs all three jobs back to back and the medians are printed.
extern char** environ;

using namespace vantle;

namespace {

constexpr int kApps = 200;
constexpr int kFilesPerApp = 250;
constexpr int kRounds = 9;

// Applications under /opt, each with its entry in the user's folder.
CleanerLocations generate(const QString& root) {
    CleanerLocations l;
    l.home = root + "/home";
    l.dataHome = l.home + "/.local/share";
    l.optFolder = root + "/opt";
    l.userApplicationFolders = {l.dataHome + "/applications"};
    QDir().mkpath(l.userApplicationFolders[0]);
    const QByteArray content(700, 'x');
    for (int app = 0; app < kApps; ++app) {
        const QString folder = l.optFolder + QString("/App%1").arg(app);
        for (int sub = 0; sub < 10; ++sub) QDir().mkpath(folder + QString("/lib/part%1").arg(sub));
        QDir().mkpath(folder + "/bin");
        // The empty program is the first of the 250 files; the loop below starts at 1 and adds the
        // other 249.
        QFile program(folder + "/bin/app");
        program.open(QIODevice::WriteOnly);
        for (int file = 1; file < kFilesPerApp; ++file) {
            // The remainder picks one of the ten folders made above, so file 37 goes to part7;
            // open() would not create a missing folder.
            QFile f(folder + QString("/lib/part%1/file%2").arg(file % 10).arg(file));
            f.open(QIODevice::WriteOnly);
            // Sizes run from 101 to 349 bytes, so the 700-byte buffer never cuts one short.
            f.write(content.left(100 + file));
        }
        QFile entry(l.userApplicationFolders[0] + QString("/org.example.App%1.desktop").arg(app));
        entry.open(QIODevice::WriteOnly);
        entry.write(
            QString("[Desktop Entry]\nType=Application\nName=App %1\nExec=%2/bin/app\n").arg(app).arg(folder).toUtf8());
    }
    return l;
}

// Returns the elapsed nanoseconds, or -1 if du cannot be started, waited for, or exits with a
// non-zero status.
double runDu(const QStringList& paths) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<QByteArray> storage{"du", "-sk"};
    for (const QString& path : paths) storage.push_back(QFile::encodeName(path));
    std::vector<char*> argv;
    // The pointers are taken once storage is complete, and storage must outlive the spawn because
    // argv owns none of the text.
    for (QByteArray& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Process start and exit count towards du's time.
    const auto start = bench::Clock::now();
    pid_t child = 0;
    const int error = ::posix_spawn(&child, "/usr/bin/du", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: child is waited for only after a successful spawn.
    if (error != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return bench::nanosecondsBetween(start, bench::Clock::now());
}

// The list and every application's size on one thread.
double scanAndMeasure(const CleanerLocations& l, qint64& total) {
    const auto start = bench::Clock::now();
    const QList<InstalledApp> apps = AppScanner::scan(l);
    // Reset on each call, so the caller ends up with one round's bytes and not a sum over rounds.
    total = 0;
    for (const InstalledApp& app : apps) {
        total += DiskUsage::sizeOfItem(app.path);
        for (const QString& own : app.ownFiles) total += DiskUsage::sizeOfItem(own);
    }
    return bench::nanosecondsBetween(start, bench::Clock::now());
}

// The model from scan() to its last size, as the view sees it.
double modelRun(const CleanerLocations& l, int& listed) {
    AppCleanerModel model(l);
    // The clock starts after the model is built, so construction is not counted.
    const auto start = bench::Clock::now();
    model.scan();
    // Both tests are needed: with an empty list, 0 < 0 would end the wait while the scan still
    // runs.
    while (model.isScanning() || model.sizesMeasured() < int(model.apps().size())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    listed = int(model.apps().size());
    return bench::nanosecondsBetween(start, bench::Clock::now());
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    bench::usePrivateHome(QFile::encodeName(root.path() + "/home").toStdString());
    QCoreApplication app(argc, argv);
    QElapsedTimer generation;
    generation.start();
    const CleanerLocations l = generate(root.path());
    const QStringList duPaths{l.userApplicationFolders[0], l.optFolder};

    bench::Samples ours, du, model;
    qint64 total = 0;
    int listed = 0;
    // The first round reads the tree into the cache for both.
    scanAndMeasure(l, total);
    if (runDu(duPaths) < 0) {
        std::fprintf(stderr, "cleaner_scan: /usr/bin/du does not run here\n");
        return 1;
    }
    for (int round = 0; round < kRounds; ++round) {
        ours.add(scanAndMeasure(l, total));
        du.add(runDu(duPaths));
        model.add(modelRun(l, listed));
    }
    // This checks the last round's count.
    if (listed != kApps) {
        std::fprintf(stderr, "cleaner_scan: the model listed %d applications\n", listed);
        return 1;
    }
    bench::printFigure("cleaner_apps", kApps, "count", 0);
    bench::printFigure("cleaner_files", kApps * kFilesPerApp, "count", 0);
    bench::printFigure("cleaner_tree_generation", double(generation.elapsed()), "ms", 0);
    bench::printFigure("cleaner_measured_bytes", double(total), "bytes", 0);
    bench::printFigure("cleaner_scan_and_sizes_median", ours.median() / 1e6, "ms", 1);
    bench::printFigure("du_median", du.median() / 1e6, "ms", 1);
    bench::printFigure("cleaner_model_run_median", model.median() / 1e6, "ms", 1);
    // Both medians are in nanoseconds, so the units cancel: 60 ms against 120 ms gives 0.5.
    bench::printRatio("cleaner_scan_and_sizes_over_du", ours.median() / du.median());
    return 0;
}
