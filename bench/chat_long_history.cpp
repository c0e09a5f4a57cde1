// Five whole replies of 15 MiB from a local Ollama: each request carries the
// history so far, which the store keeps under its 32 MiB. The process's peak
// memory while they come, and what it holds once they are over.
#include "chat_bench_run.h"
#include "settings/settings_keys.h"
#include "support/endless_stream_server.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

using vantle::AIChatModel;
using vantle::AIProvider;
using vantle::test::EndlessStreamServer;

constexpr int kReplies = 5;
constexpr qint64 kReplyChars = 15LL << 20;
constexpr qint64 kEventBytes = 1024;

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    vantle::bench::usePrivateChatHome(home.path());
    QCoreApplication app(argc, argv);
    if (vantle::AIKeychain::set(QStringLiteral("local"), AIProvider::ollama)) {
        std::fprintf(stderr, "the keyring cannot store the server's mark: is a Secret Service running?\n");
        return 1;
    }
    // Selected from the start: no connection test reaches the server.
    vantle::SettingsKeys::aiProvider.set(rawValue(AIProvider::ollama));

    EndlessStreamServer ollama({.event = QByteArray(kEventBytes, 'y'),
                                .events = kReplyChars / kEventBytes,
                                .contentType = "application/json",
                                .opening = R"({"model":"llama3.2","message":{"role":"assistant","content":")",
                                .ending = R"("},"done":true})"});
    AIChatModel::Network network;
    network.endpoints.ollama = ollama.base();
    AIChatModel model(network);
    const double before = vantle::bench::residentMbNow();
    for (int round = 0; round < kReplies; ++round) {
        if (!vantle::bench::askToTheEnd(model, QStringLiteral("Say it at length."))) return 1;
        const vantle::ChatMessage reply = model.messages().last();
        if (reply.isError || reply.text.size() != kReplyChars) {
            std::fprintf(stderr, "the reply did not arrive whole: %s\n", qPrintable(reply.text.left(200)));
            return 1;
        }
    }
    // Given back once the last reply is over (a turn of the loop after it).
    QCoreApplication::processEvents();
    vantle::bench::printFigure("chat_long_history_rss_before", before, "MB", 0);
    vantle::bench::printFigure("chat_long_history_peak_rss", vantle::bench::residentMbPeak(), "MB", 0);
    vantle::bench::printFigure("chat_long_history_rss_after", vantle::bench::residentMbNow(), "MB", 0);
    vantle::bench::printFigure("chat_long_history_kept", model.messages().size(), "messages", 0);
    return 0;
}
