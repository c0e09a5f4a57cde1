// A local server answers the connection test with HTTP 500 and an error
// whose message is 12 MiB long: the main thread's CPU time from the test to
// the status, then to the status dot's tooltip shown, and the peak memory.
#include "chat_bench_run.h"
#include "chat_ui/provider_status_indicator.h"
#include "stand_in_thread.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QToolTip>

#include <atomic>

namespace {

using vantle::AIChatModel;
using vantle::AIProvider;
using vantle::test::ProviderStandIn;

constexpr qsizetype kMessageBytes = 12 << 20;
// Odd, so each median is one round's own time, not the mean of two.
constexpr int kRounds = 5;

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    vantle::bench::usePrivateChatHome(home.path());
    // Must be set before QApplication is constructed, which picks its platform plugin then; the
    // widgets below need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Declared before the servers because their handler holds a reference to it: locals are
    // destroyed in reverse order, so the flag outlives them.
    std::atomic<bool> chunked = false;
    vantle::bench::StandInThread servers;
    const ProviderStandIn* server = servers.make([&chunked](const ProviderStandIn::Request&) {
        return ProviderStandIn::floodedError(500, kMessageBytes, chunked);
    });

    if (!vantle::bench::storeLocalServerMark()) return 1;
    AIChatModel::Network network;
    network.endpoints.lmStudio = server->base();
    AIChatModel model(network);
    vantle::ProviderStatusIndicator indicator(model.status(AIProvider::lmStudio));
    indicator.show();

    // The same error is measured in two framings, and the handler reads the flag at each request.
    for (const bool chunkedNow : {false, true}) {
        chunked = chunkedNow;
        vantle::bench::Samples testMs;
        vantle::bench::Samples tooltipMs;
        for (int round = 0; round < kRounds; ++round) {
            QEventLoop tested;
            // Only this thread's CPU time counts, so waiting in the loop for the reply adds next
            // to nothing.
            const double before = vantle::bench::threadCpuMs();
            model.checkStatus(AIProvider::lmStudio, [&tested] { tested.quit(); });
            tested.exec();
            const double afterTest = vantle::bench::threadCpuMs();
            // What hovering the dot does.
            indicator.setStatus(model.status(AIProvider::lmStudio));
            QToolTip::showText(indicator.mapToGlobal(QPoint(4, 4)), indicator.toolTip(), &indicator);
            // Delivers the events showing the tooltip left pending, so their cost falls before the
            // next clock reading.
            QCoreApplication::processEvents();
            const double afterTooltip = vantle::bench::threadCpuMs();
            QToolTip::hideText();
            // Anything longer than the bare status line means the flood reached the status, and
            // the times would not be those of a cut error. The printed text is limited too, as it
            // could be megabytes.
            if (model.status(AIProvider::lmStudio).errorMessage != QStringLiteral("HTTP 500")) {
                std::fprintf(stderr, "the error was not cut: %s\n",
                             qPrintable(model.status(AIProvider::lmStudio).errorMessage.value_or("none").left(200)));
                return 1;
            }
            // With readings of 100, 130 and 134 ms, the round adds 30 to the test and 4 to the
            // tooltip.
            testMs.add(afterTest - before);
            tooltipMs.add(afterTooltip - afterTest);
        }
        const std::string kind = chunked ? "chunked" : "announced";
        vantle::bench::printFigure("chat_error_flood_" + kind + "_main_busy_test", testMs.median(), "ms", 2);
        vantle::bench::printFigure("chat_error_flood_" + kind + "_main_busy_tooltip", tooltipMs.median(), "ms", 2);
    }
    // The peak never falls during a process's life, so one reading here covers both framings.
    vantle::bench::printFigure("chat_error_flood_peak_rss", vantle::bench::residentMbPeak(), "MB", 0);

    return 0;
}
