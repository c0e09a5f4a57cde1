// A streamed chat reply of 2,000 chunks from a loopback server: the main
// thread's busy time per chunk (reading the stream, growing the reply, saving
// the history) and how often the history file was written meanwhile.
#include "chat/ai_chat_store.h"
#include "chat_bench_run.h"
#include "stand_in_thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/inotify.h>

#include <algorithm>

namespace {

using vantle::AIChatModel;
using vantle::AIProvider;
using vantle::test::ProviderStandIn;

constexpr int kChunks = 2000;
constexpr int kRounds = 7;

// Replacements of the history file (a save writes a new file, then renames it into place).
class HistoryWrites {
public:
    explicit HistoryWrites(const QString& folder, const QString& name) : m_name(name.toUtf8()) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // A save links a new file into place, or renames it over the old one.
        if (m_fd >= 0) inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~HistoryWrites() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    int take() {
        int count = 0;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) return count;
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && m_name == event->name) ++count;
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    int m_fd = -1;
    QByteArray m_name;
};

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    vantle::bench::usePrivateChatHome(home.path());
    QCoreApplication app(argc, argv);

    QByteArray events;
    QList<qsizetype> cuts;
    for (int i = 0; i < kChunks; ++i) {
        events += ProviderStandIn::delta(QStringLiteral(" word%1").arg(i % 97));
        cuts.append(events.size());
    }
    cuts.removeLast();
    ProviderStandIn::Reply reply = ProviderStandIn::stream(events + "data: [DONE]\n\n", cuts);
    // About a chunk a millisecond: the reply takes a few seconds, as a fast
    // provider's would, so the saves while it streams show.
    reply.pauseMs = 1;
    vantle::bench::StandInThread servers;
    const ProviderStandIn* server = servers.make([reply](const ProviderStandIn::Request& request) {
        // The connection test's one-token request.
        if (request.json().value("max_tokens").toInt() == 1) return ProviderStandIn::json("{}");
        return reply;
    });

    if (!vantle::bench::storeLocalServerMark()) return 1;
    AIChatModel::Network network;
    network.endpoints.lmStudio = server->base();
    AIChatModel model(network);
    model.selectProvider(AIProvider::lmStudio);
    QDir().mkpath(vantle::AIChatStore::historyFolder());
    HistoryWrites writes(vantle::AIChatStore::historyFolder(), vantle::AIChatStore::historyKey(AIProvider::lmStudio));
    if (!writes.ok()) return 1;

    vantle::bench::Samples busyPerChunkNs;
    vantle::bench::Samples streamMs;
    std::vector<int> writeCounts;
    for (int round = 0; round < kRounds; ++round) {
        model.clearChat();
        QEventLoop settle;
        QTimer::singleShot(50, &settle, &QEventLoop::quit);
        settle.exec();
        writes.take();

        const double before = vantle::bench::threadCpuMs();
        const auto started = vantle::bench::Clock::now();
        if (!vantle::bench::askToTheEnd(model, QStringLiteral("Tell me a long story."))) return 1;
        const double busyMs = vantle::bench::threadCpuMs() - before;
        streamMs.add(vantle::bench::nanosecondsBetween(started, vantle::bench::Clock::now()) / 1e6);
        const int count = writes.take();
        const QString reply = model.messages().isEmpty() ? QString() : model.messages().last().text;
        if (model.messages().last().isError || reply.count(QStringLiteral("word")) != kChunks) {
            std::fprintf(stderr, "the reply did not arrive whole: %s\n", qPrintable(reply.left(200)));
            return 1;
        }
        busyPerChunkNs.add(busyMs * 1e6 / kChunks);
        writeCounts.push_back(count);
    }
    std::sort(writeCounts.begin(), writeCounts.end());
    vantle::bench::printFigure("chat_stream_busy_per_chunk", busyPerChunkNs.median() / 1e6, "ms", 4);
    vantle::bench::printFigure("chat_stream_reply_duration", streamMs.median(), "ms", 0);
    vantle::bench::printFigure("chat_stream_history_writes", writeCounts[writeCounts.size() / 2], "count", 0);
    vantle::bench::printFigure("chat_stream_history_writes_max", writeCounts.back(), "count", 0);

    return 0;
}
