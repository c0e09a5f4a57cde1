// LocalizationTables::lookup: the cost of one look-up on each of its three
// paths (own text, English fallback, key returned), and of the one-time build.

#include "bench_report.h"

#include "foundation/localization_tables.h"

#include <QStringList>

namespace {

using vantle::AppLanguage;
using vantle::LocalizationTables;
namespace bench = vantle::bench;

// One look-up is shorter than the clock's resolution; each sample times a batch.
constexpr int kBatch = 1024;

// One look-up case and its results: main fills in the keys and language, BM_Lookup adds the
// samples, and main reads their median afterwards.
struct Path {
    const char* figure;
    AppLanguage language;
    QStringList keys;  // cycled through, so one hash bucket does not stay in cache
    bench::Samples samples;
};

// Indexed by the benchmark's argument, so main must push the entries before the run, and their
// order counts: main's ratio also picks them by index.
std::vector<Path> paths;

void BM_Lookup(benchmark::State& state) {
    Path& path = paths[static_cast<size_t>(state.range(0))];
    // A repeated run starts over, so the median covers the last run only.
    path.samples.clear();
    qsizetype next = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            QString text = LocalizationTables::lookup(path.language, path.keys[next]);
            // The text is otherwise unused; this keeps the compiler from dropping the look-up.
            benchmark::DoNotOptimize(text);
            if (++next == path.keys.size()) next = 0;
        }
        const auto end = bench::Clock::now();
        const double ns = bench::nanosecondsBetween(start, end);
        // Time per look-up: a batch of 51,200 ns gives a sample of 50 ns.
        path.samples.add(ns / kBatch);
        state.SetIterationTime(ns / 1e9);
    }
    state.SetLabel(path.figure);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}
// Arguments 0 to 3 match the four entries main pushes.
BENCHMARK(BM_Lookup)->DenseRange(0, 3)->UseManualTime()->Iterations(5000);

}  // namespace

int main(int argc, char** argv) {
    // The first look-up builds the four tables.
    const auto buildStart = bench::Clock::now();
    // Must stay ahead of every other use of the tables, or the build would fall outside this
    // timing.
    LocalizationTables::lookup(AppLanguage::english, QStringLiteral("tab.monitor"));
    const double buildNs = bench::nanosecondsBetween(buildStart, bench::Clock::now());

    const QHash<QString, QString>& english = LocalizationTables::table(AppLanguage::english);
    const QHash<QString, QString>& german = LocalizationTables::table(AppLanguage::german);
    QStringList shared;
    QStringList englishOnly;
    QStringList absent;
    // A key German also has measures its own text; one it lacks measures the fallback.
    for (auto it = english.keyBegin(); it != english.keyEnd(); ++it) {
        (german.contains(*it) ? shared : englishOnly) << *it;
        // The suffix makes a key meant to be in no table: "tab.monitor" becomes
        // "tab.monitor.none".
        absent << *it + QStringLiteral(".none");
    }
    paths.push_back({"lookup_own_text_median", AppLanguage::german, shared, {}});
    paths.push_back({"lookup_english_fallback_median", AppLanguage::german, englishOnly, {}});
    paths.push_back({"lookup_key_returned_median", AppLanguage::german, absent, {}});
    paths.push_back({"lookup_english_key_returned_median", AppLanguage::english, absent, {}});

    bench::runBenchmarks(argc, argv);
    for (const Path& path : paths) {
        if (path.samples.size() == 0) {
            std::fprintf(stderr, "localization_lookup: %s was not measured\n", path.figure);
            return 1;
        }
        bench::printFigure(path.figure, path.samples.median(), "ns");
    }
    bench::printRatio("key_returned_over_own_text", paths[2].samples.median() / paths[0].samples.median());
    bench::printFigure("tables_build", buildNs / 1000, "us", 0);
    return 0;
}
