// One re-render of the status item on the StatusNotifierItem path: a new title
// (label and tooltip) and the icon, with the D-Bus signals that announce them
// to the panel, as the menu-bar pipeline does it after each burst of changes.
// A private session bus with a stand-in watcher and panel (the test fakes)
// receives every signal, so the figures include real messages on a real bus.

#include "bench_report.h"

#include "platform/status_icon.h"
#include "platform/status_item.h"

#include "support/event_loop.h"
#include "support/fake_status_notifier_host.h"
#include "support/fake_status_notifier_watcher.h"
#include "support/private_bus.h"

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
    QIcon icons[2];
    int sequence = 0;
    bench::Samples titleOnly;
    bench::Samples withNewIcon;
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

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    test::PrivateBus bus(test::PrivateBus::Kind::Session);
    QApplication app(argc, argv);
    if (!bus.isRunning()) {
        std::fprintf(stderr, "status_item: no private session bus (dbus-daemon)\n");
        return 1;
    }
    test::FakeStatusNotifierWatcher watcher;
    test::FakeStatusNotifierHost host;
    platform::StatusItem item;
    if (!watcher.isRunning() || item.backend() != platform::StatusItem::Backend::StatusNotifier ||
        !test::spinUntil([&] { return !watcher.registeredItems().isEmpty(); })) {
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

    bench::runBenchmarks(argc, argv);

    const bool allHeard = test::spinUntil(
        [&] { return host.heard().size() - heardBefore == state.signalsSent; }, 20000);
    const auto label = host.itemProperty(service, QStringLiteral("XAyatanaLabel"));
    const bool panelCurrent = label && label->toString() == item.title();

    bench::printFigure("status_render_median", state.titleOnly.median() / 1000, "us", 1);
    bench::printFigure("status_render_new_icon_median", state.withNewIcon.median() / 1000, "us", 1);
    bench::printFigure("status_signals_sent", state.signalsSent, "count", 0);
    bench::printFigure("status_signals_heard", static_cast<double>(host.heard().size() - heardBefore), "count", 0);
    bench::printFigure("status_panel_label_current", panelCurrent ? 1 : 0, "bool", 0);
    return allHeard && panelCurrent ? 0 : 1;
}
