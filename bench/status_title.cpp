// The status item's title with every slot enabled: its cost, and that building
// it allocates nothing but the title itself. Once from readings already taken
// (every decoration of a prerelease build but the cloak, whisper mode on),
// once as the re-render calls it, reading the monitors, stores and settings.
// This program counts every malloc, calloc and realloc of the process (Qt's
// strings allocate with malloc, not operator new).

#include "bench_report.h"

#include "settings/menu_bar_config.h"
#include "status/menu_bar_status_formatter.h"
#include "ui_kit/application_style.h"

#include <QApplication>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<unsigned long long> allocations{0};

}  // namespace

extern "C" {
void* malloc(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}

using namespace vantle;

namespace {

constexpr int kTitles = 20000;

using F = MenuBarStatusFormatter;
const QList<MenuBarSlot> kEverySlot{MenuBarSlot::cpu,     MenuBarSlot::temp,    MenuBarSlot::ram, MenuBarSlot::power,
                                    MenuBarSlot::network, MenuBarSlot::battery, MenuBarSlot::btc, MenuBarSlot::weather};

struct Figures {
    bench::Samples samples;
    unsigned long long allocations = 0;
    long long titles = 0;
    QString last;
};
Figures formatted;
Figures live;

// Every slot with a reading, and every decoration a prerelease build adds
// short of the cloak: the throttle badge, the build prefix and whisper mode.
F::Readings readings() {
    F::Readings r;
    r.cpu.totalUsage = 37.4;
    r.cpu.temperature = 71.6;
    r.cpu.tempSource = QStringLiteral("Thermal Estimate");
    r.cpu.temperatureEstimated = true;
    r.cpu.memoryUsedPercent = 64.2;
    r.cpu.packagePowerWatts = 18.35;
    r.network.isAvailable = true;
    r.network.downloadMbps = 123.4;
    r.battery.isPresent = true;
    r.battery.isCharging = true;
    r.battery.chargeWatts = 27.6;
    r.battery.levelPercent = 81;
    r.btcPrice.priceUSD = 64321;
    r.weather = ThermalWeatherKind::breezy;
    return r;
}

F::Context context() {
    F::Context c;
    c.slots = kEverySlot;
    c.prerelease = true;
    c.isBuilding = true;
    c.throttleBadge = u"🔥";
    c.whisperMode = true;
    return c;
}

template <typename MakeTitle>
void measure(benchmark::State& run, Figures& figures, MakeTitle&& makeTitle) {
    QString title;
    const unsigned long long before = allocations.load();
    bench::timeIterations(
        run, figures.samples, [&] { title = makeTitle(); },
        [&] {
            benchmark::DoNotOptimize(title);
            ++figures.titles;
        });
    figures.allocations += allocations.load() - before;
    figures.last = title;
}

void BM_FormattedTitle(benchmark::State& run) {
    const F::Readings r = readings();
    const F::Context c = context();
    WhisperEngine engine;
    measure(run, formatted, [&] { return F::title(r, c, engine, WhisperEngine::Clock::now()); });
}
BENCHMARK(BM_FormattedTitle)->UseManualTime()->Iterations(kTitles);

void BM_StatusItemTitle(benchmark::State& run) {
    measure(run, live, [] { return F::statusItemTitle(); });
}
BENCHMARK(BM_StatusItemTitle)->UseManualTime()->Iterations(kTitles);

void printFigures(const char* name, const Figures& figures) {
    const std::string prefix(name);
    bench::printFigure(prefix + "_median", figures.samples.median() / 1000, "us", 2);
    // The title itself is one allocation; destroying the previous one frees it.
    bench::printFigure(prefix + "_allocations_per_title",
                       figures.titles ? static_cast<double>(figures.allocations) / figures.titles : 0, "count", 2);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::usePrivateHome(home.path().toStdString());
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ApplicationStyle::install();

    // Whisper mode off here: the title shows every slot.
    MenuBarConfig::setSlots(kEverySlot);
    // The first title creates the shared monitors and stores.
    F::statusItemTitle();

    const unsigned long long probe = allocations.load();
    benchmark::DoNotOptimize(QString::number(probe).append(QStringLiteral(" allocations")));
    if (allocations.load() == probe) {
        std::fprintf(stderr, "status_title: the allocation counter is not in effect\n");
        return 1;
    }

    bench::runBenchmarks(argc, argv);
    if (formatted.titles == 0 || live.titles == 0) {
        std::fprintf(stderr, "status_title: a title was not measured\n");
        return 1;
    }
    std::fprintf(stderr, "formatted: %s\nlive: %s\n", qPrintable(formatted.last), qPrintable(live.last));
    printFigures("status_title", formatted);
    printFigures("status_item_title", live);
    bench::printFigure("status_title_length", static_cast<double>(formatted.last.size()), "chars", 0);
    return 0;
}
