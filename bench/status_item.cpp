// One re-render of the status item on the StatusNotifierItem path: a new title
// (label and tooltip) and the icon, with the D-Bus signals that announce them
// to the panel, as the menu-bar pipeline does it after each burst of changes;
// then the pipeline's own render (title from the live readings) and how many
// renders a burst of changes and an idle stretch cost.
// A private session bus with a stand-in watcher and panel (the test fakes)
// receives every signal, so the figures include real messages on a real bus.

#include "bench_report.h"

#include "platform/status_icon.h"
#include "platform/status_item.h"
#include "sampling/cpu_monitor.h"
#include "sampling/network_monitor.h"
#include "settings/menu_bar_config.h"
#include "shell/menu_bar_refresh_pipeline.h"

#include "support/event_loop.h"
#include "support/fake_status_notifier_host.h"
#include "support/fake_status_notifier_watcher.h"
#include "support/private_bus.h"
#include "ui_kit/application_style.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

using namespace vantle;

namespace {

constexpr int kRenders = 2000;

struct State {
    platform::StatusItem* item = nullptr;
    MenuBarRefreshPipeline* pipeline = nullptr;
    QIcon icons[2];
    int sequence = 0;
    bench::Samples titleOnly;
    bench::Samples withNewIcon;
    bench::Samples pipelineRender;
    int signalsSent = 0;
};
State state;

QString nextTitle() {
    const int n = ++state.sequence;
    return QStringLiteral("CPU %1%  RAM %2%  12.%3 Mb/s").arg(n % 100).arg(n % 97).arg(n % 10);
}

// The pipeline's render: the current icon again (the usual case), then the title.
void BM_Render(benchmark::State& run) {
    QString title = nextTitle();
    bench::timeIterations(
        run, state.titleOnly,
        [&] {
            state.item->setIcon(state.icons[0]);
            state.item->setTitle(title);
        },
        [&] {
            state.signalsSent += 2;  // XAyatanaNewLabel, NewToolTip
            title = nextTitle();
            QCoreApplication::processEvents();
        });
}
BENCHMARK(BM_Render)->UseManualTime()->Iterations(kRenders);

// The render after the panel's appearance flipped: the other icon's images are converted and announced too.
void BM_RenderWithNewIcon(benchmark::State& run) {
    QString title = nextTitle();
    int next = 1;  // the item shows icons[0] now
    bench::timeIterations(
        run, state.withNewIcon,
        [&] {
            state.item->setIcon(state.icons[next]);
            state.item->setTitle(title);
        },
        [&] {
            state.signalsSent += 3;  // NewIcon, XAyatanaNewLabel, NewToolTip
            next = 1 - next;
            title = nextTitle();
            QCoreApplication::processEvents();
        });
}
BENCHMARK(BM_RenderWithNewIcon)->UseManualTime()->Iterations(kRenders);

// The pipeline's render after a burst: the title built from the live readings
// (a new CPU load each time), the icon for the panel, the announcements.
void BM_PipelineRender(benchmark::State& run) {
    CPUMonitor& cpu = CPUMonitor::shared();
    int load = 0;
    QString shown = state.item->title();
    bench::timeIterations(
        run, state.pipelineRender, [&] { state.pipeline->refreshStatusItem(); },
        [&] {
            // XAyatanaNewLabel and NewToolTip, when the title moved (the load is smoothed).
            if (state.item->title() != std::exchange(shown, state.item->title())) state.signalsSent += 2;
            load = (load + 37) % 100;
            cpu.applyCPUUsage(load, {}, false);
            QCoreApplication::processEvents();
        });
}
BENCHMARK(BM_PipelineRender)->UseManualTime()->Iterations(kRenders);

// Renders the pipeline makes while `work` runs and for a while after it,
// counting the announcements of those that changed the title.
template <typename Work>
int rendersDuring(Work&& work) {
    int renders = 0;
    QString shown = state.item->title();
    const auto connection = QObject::connect(state.pipeline, &MenuBarRefreshPipeline::statusItemRefreshed, [&] {
        ++renders;
        if (state.item->title() != std::exchange(shown, state.item->title())) state.signalsSent += 2;
    });
    work();
    // The render comes in the turn after the changes; a while more shows there is no other.
    test::spinFor(600);
    QObject::disconnect(connection);
    return renders;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);
    // Settings of our own: the pipeline reads the slot list.
    bench::usePrivateHome(runtime.path().toStdString() + "/home");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    test::PrivateBus bus(test::PrivateBus::Kind::Session);
    QApplication app(argc, argv);
    ApplicationStyle::install();
    if (!bus.isRunning()) {
        std::fprintf(stderr, "status_item: no private session bus (dbus-daemon)\n");
        return 1;
    }
    test::FakeStatusNotifierWatcher watcher;
    test::FakeStatusNotifierHost host;
    platform::StatusItem item;
    if (!watcher.isRunning() || !test::spinUntil([&] { return !watcher.registeredItems().isEmpty(); }) ||
        item.backend() != platform::StatusItem::Backend::StatusNotifier) {
        std::fprintf(stderr, "status_item: the item did not take the StatusNotifierItem path\n");
        return 1;
    }
    const QString service = watcher.registeredItems().constFirst();
    host.listenTo(service);
    state.item = &item;
    state.icons[0] = platform::statusIcon(platform::Appearance::Name::aqua);
    state.icons[1] = platform::statusIcon(platform::Appearance::Name::darkAqua);
    item.setIcon(state.icons[0]);
    item.setTitle(QStringLiteral("warm-up"));
    test::spinUntil([&] { return host.heard().size() == 2; });
    const qsizetype heardBefore = host.heard().size();
    MenuBarConfig::setSlots({MenuBarSlot::cpu, MenuBarSlot::temp, MenuBarSlot::ram});
    MenuBarRefreshPipeline pipeline(&item);
    state.pipeline = &pipeline;

    bench::runBenchmarks(argc, argv);

    // A new pipeline renders once; then a burst of 100 watched changes within
    // a few milliseconds renders once, and unwatched changes render nothing.
    pipeline.rebuildRefreshPipeline();
    const int afterRebuild = rendersDuring([] {});
    CPUMonitor& cpu = CPUMonitor::shared();
    const int afterBurst = rendersDuring([&] {
        for (int i = 0; i < 100; ++i) cpu.applyCPUUsage(i, {}, false);
    });
    const int whileIdle = rendersDuring([] {
        for (int i = 0; i < 100; ++i) Q_EMIT NetworkMonitor::shared().snapshotChanged();
    });

    const bool allHeard = test::spinUntil([&] { return host.heard().size() - heardBefore == state.signalsSent; },
                                          20000);
    const auto label = host.itemProperty(service, QStringLiteral("XAyatanaLabel"));
    const bool panelCurrent = label && label->toString() == item.title();

    bench::printFigure("status_render_median", state.titleOnly.median() / 1000, "us", 1);
    bench::printFigure("status_render_new_icon_median", state.withNewIcon.median() / 1000, "us", 1);
    bench::printFigure("status_pipeline_render_median", state.pipelineRender.median() / 1000, "us", 1);
    bench::printFigure("status_renders_after_rebuild", afterRebuild, "count", 0);
    bench::printFigure("status_renders_per_burst", afterBurst, "count", 0);
    bench::printFigure("status_renders_while_idle", whileIdle, "count", 0);
    bench::printFigure("status_signals_sent", state.signalsSent, "count", 0);
    bench::printFigure("status_signals_heard", static_cast<double>(host.heard().size() - heardBefore), "count", 0);
    bench::printFigure("status_panel_label_current", panelCurrent ? 1 : 0, "bool", 0);
    return allHeard && panelCurrent && afterRebuild == 1 && afterBurst == 1 && whileIdle == 0 ? 0 : 1;
}
