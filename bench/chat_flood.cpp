// A local server flooding the chat: 20,000 small events as fast as loopback
// takes them, then a stream without end. The main thread's CPU time per
// event and the process's peak memory.
#include "chat_bench_run.h"
#include "settings/settings_keys.h"
#include "support/endless_stream_server.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

using vantle::AIChatModel;
using vantle::AIProvider;
using vantle::test::EndlessStreamServer;

constexpr qint64 kEvents = 20'000;
constexpr int kRounds = 5;

bool ask(AIChatModel& model) { return vantle::bench::askToTheEnd(model, QStringLiteral("Count to infinity.")); }

AIChatModel::Network at(const EndlessStreamServer& server) {
    AIChatModel::Network network;
    network.endpoints.lmStudio = server.base();
    return network;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    vantle::bench::usePrivateChatHome(home.path());
    QCoreApplication app(argc, argv);
    if (!vantle::bench::storeLocalServerMark()) return 1;
    // Selected from the start: no connection test reaches the servers.
    vantle::SettingsKeys::aiProvider.set(rawValue(AIProvider::lmStudio));

    EndlessStreamServer counted({.events = kEvents});
    AIChatModel model(at(counted));
    // What a view does at every change: read the reply as it stands.
    qsizetype shownLength = 0;
    QObject::connect(&model, &AIChatModel::messagesChanged, [&] {
        // Emptied between rounds.
        shownLength = model.messages().isEmpty() ? 0 : model.messages().last().text.size();
    });
    vantle::bench::Samples busyPerEventNs;
    for (int round = 0; round < kRounds; ++round) {
        model.clearChat();
        const double before = vantle::bench::threadCpuMs();
        if (!ask(model)) return 1;
        const double busyMs = vantle::bench::threadCpuMs() - before;
        if (model.messages().last().isError || shownLength != kEvents) {
            std::fprintf(stderr, "the reply did not arrive whole: %s\n", qPrintable(model.messages().last().text.left(200)));
            return 1;
        }
        busyPerEventNs.add(busyMs * 1e6 / kEvents);
    }
    vantle::bench::printFigure("chat_flood_main_busy_per_event", busyPerEventNs.median() / 1e6, "ms", 4);
    vantle::bench::printFigure("chat_flood_peak_rss", vantle::bench::residentMbPeak(), "MB", 0);

    // Without end: cut at the reply's cap.
    EndlessStreamServer endless;
    AIChatModel flooded(at(endless));
    const auto started = vantle::bench::Clock::now();
    const double before = vantle::bench::threadCpuMs();
    if (!ask(flooded)) return 1;
    const double busyMs = vantle::bench::threadCpuMs() - before;
    if (flooded.messages().last().text != QStringLiteral("The reply is larger than allowed.")) {
        std::fprintf(stderr, "the endless reply was not cut: %s\n", qPrintable(flooded.messages().last().text.left(200)));
        return 1;
    }
    vantle::bench::printFigure("chat_flood_endless_until_cut",
                               vantle::bench::nanosecondsBetween(started, vantle::bench::Clock::now()) / 1e6, "ms", 0);
    vantle::bench::printFigure("chat_flood_endless_main_busy", busyMs, "ms", 0);
    vantle::bench::printFigure("chat_flood_endless_sent", endless.sent() / 1048576.0, "MB", 1);
    vantle::bench::printFigure("chat_flood_peak_rss_after_endless", vantle::bench::residentMbPeak(), "MB", 0);
    return 0;
}
