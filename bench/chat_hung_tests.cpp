// LM Studio and Ollama answer every connection test with a head, then one
// byte every 3 s, never ending. The chat model polls them at its own pace
// with its own limits, the Chat tab shown, for five minutes (or the seconds
// given as the first argument); the process's sockets to each server are
// counted from /proc every 10 s. Then a question goes to Ollama, which
// answers it, and the history on disk must hold the answer.
#include "chat_bench_run.h"
#include "chat/ai_chat_store.h"
#include "support/own_connections.h"
#include "stand_in_thread.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

using vantle::AIChatModel;
using vantle::AIProvider;
using vantle::test::ProviderStandIn;

constexpr int kTrickleMs = 3000;
constexpr int kSampleMs = 10'000;

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 300;
    QTemporaryDir home;
    vantle::bench::usePrivateChatHome(home.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    vantle::bench::StandInThread servers;
    const ProviderStandIn* lmStudio =
        servers.make([](const ProviderStandIn::Request&) { return ProviderStandIn::trickle(kTrickleMs); });
    const ProviderStandIn* ollama = servers.make([](const ProviderStandIn::Request& request) {
        if (request.path == "/api/chat") return ProviderStandIn::whole(ProviderStandIn::Wire::ollama, "Pong");
        return ProviderStandIn::trickle(kTrickleMs);
    });

    if (!vantle::bench::storeLocalServerMark() ||
        vantle::AIKeychain::set(QStringLiteral("local"), AIProvider::ollama)) {
        return 1;
    }
    AIChatModel::Network network;
    // No cloud provider has a key; none is asked, and none could be reached.
    const QUrl nowhere("http://127.0.0.1:9");
    network.endpoints = {nowhere, nowhere, nowhere, nowhere, nowhere, nowhere, lmStudio->base(), ollama->base(),
                         nowhere};
    AIChatModel model(network);
    model.setChatTabShown(true);

    int lmStudioMost = 0;
    int ollamaMost = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000LL) {
        QEventLoop wait;
        QTimer::singleShot(std::min<qint64>(kSampleMs, seconds * 1000LL - clock.elapsed()), &wait, &QEventLoop::quit);
        wait.exec();
        const int lm = vantle::test::ownConnectionsTo(lmStudio->base().port());
        const int ol = vantle::test::ownConnectionsTo(ollama->base().port());
        lmStudioMost = std::max(lmStudioMost, lm);
        ollamaMost = std::max(ollamaMost, ol);
        std::fprintf(stderr, "%5.0f s: LM Studio %d, Ollama %d\n", clock.elapsed() / 1000.0, lm, ol);
    }
    vantle::bench::printFigure("chat_hung_tests_lm_studio_connections_most", lmStudioMost, "count", 0);
    vantle::bench::printFigure("chat_hung_tests_ollama_connections_most", ollamaMost, "count", 0);

    model.selectProvider(AIProvider::ollama);
    if (!vantle::bench::askToTheEnd(model, QStringLiteral("Ping?"))) return 1;
    const QList<vantle::ChatMessage> saved =
        vantle::AIChatStore::load(AIProvider::ollama).value.value_or(QList<vantle::ChatMessage>());
    const bool answered = !saved.isEmpty() && saved.last().text == QStringLiteral("Pong");
    vantle::bench::printFigure("chat_hung_tests_reply_saved", answered ? 1 : 0, "count", 0);
    vantle::bench::printFigure("chat_hung_tests_open_fds", QDir("/proc/self/fd").count() - 2, "count", 0);

    return answered ? 0 : 1;
}
