// One whole frame of the Monitor tab in the glass-deck style, as the popover
// shows it (360 × 580, offscreen), drawn again and again over this machine's
// live readings; the legacy column in the same run for comparison. The
// frosted backdrop and the cards' strokes and shadows are made on the first
// frame and kept, so the median frame is the steady cost of a repaint.

#include "bench_report.h"

#include "monitor_ui/glass_deck/monitor_glass_deck_tab_view.h"
#include "monitor_ui/monitor_tab_content.h"
#include "platform/user_defaults.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"
#include "settings/settings_keys.h"
#include "ui_kit/application_style.h"
#include "ui_kit/metrics_reader.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

using namespace vantle;

namespace {

constexpr int kFrames = 300;
const QSize kPanel(360, 580);

void spin(const std::function<bool()>& done, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// The median time of one frame of the tab in `style`, in nanoseconds.
double frameNanoseconds(const QString& style) {
    platform::UserDefaults::shared().setString(SettingsKeys::uiStyle, style);
    std::optional<StatDetailKind> detail;
    MetricsReader host(ContentLayout::popover);
    host.setContent(new MonitorTabContent(
        ContentLayout::popover,
        {[&detail] { return detail; }, [&detail](std::optional<StatDetailKind> kind) { detail = kind; }}));
    host.resize(kPanel);
    host.show();
    QCoreApplication::processEvents();
    QImage frame(kPanel, QImage::Format_ARGB32_Premultiplied);
    bench::Samples samples;
    for (int i = 0; i < kFrames + 1; ++i) {
        const auto start = bench::Clock::now();
        frame.fill(Qt::black);
        host.render(&frame);
        const auto end = bench::Clock::now();
        // The first frame makes the pictures the others reuse.
        if (i > 0) samples.add(bench::nanosecondsBetween(start, end));
    }
    return samples.median();
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::usePrivateHome(home.path().toStdString());
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ApplicationStyle::install();

    // Live readings: the load, memory and top processes of this machine.
    CPUMonitor::shared().start();
    ProcessMonitor::shared().start();
    spin([] { return !ProcessMonitor::shared().topByCPU().isEmpty() && CPUMonitor::shared().memoryTotalGB() > 0; },
         10000);
    if (CPUMonitor::shared().memoryTotalGB() <= 0) {
        std::fprintf(stderr, "glass_deck_frame: no readings came\n");
        return 1;
    }

    const double deck = frameNanoseconds(QStringLiteral("glassdeck"));
    const double legacy = frameNanoseconds(QStringLiteral("legacy"));
    CPUMonitor::shared().stop();
    ProcessMonitor::shared().stop();
    if (deck <= 0 || legacy <= 0) {
        std::fprintf(stderr, "glass_deck_frame: a frame was not measured\n");
        return 1;
    }
    bench::printFigure("glass_deck_frame", deck / 1e6, "ms", 3);
    bench::printFigure("legacy_column_frame", legacy / 1e6, "ms", 3);
    bench::printRatio("glass_deck_to_legacy_frame", deck / legacy);
    return 0;
}
