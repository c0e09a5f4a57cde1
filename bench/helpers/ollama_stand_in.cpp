// Ollama on its own port (127.0.0.1:11434) for the scripts that drive the
// real program: the test stand-in of a provider, answering every chat request
// whole with one reply, and enabling the server for the program (its "local"
// mark in the keyring of $DBUS_SESSION_BUS_ADDRESS). Run it with the
// program's data folders, so it finds the history the program writes.
//   ollama_stand_in short-lines|words|long-session|hung-tests
// short-lines, words and long-session: one long reply of that shape. For
// long-session it also prints "request N bytes B messages M history H" for
// each chat request: its body's size and message count, and the size of the
// history file the program saved (with the question) before sending it.
// hung-tests: a short
// reply, while Ollama's connection test (/api/tags) and LM Studio's (on its
// own port, 127.0.0.1:1234, enabled too) get a head and then one byte every
// 3 s, never ending.
// Prints "ready" once it listens, then "saved N" once the history file has
// been written again after the Nth reply went out: the program has taken the
// reply and saved it (hung-tests: once the history read back ends with the
// reply). Runs until SIGTERM.

#include "chat/ai_chat_store.h"
#include "chat/ai_keychain.h"
#include "platform/termination_signals.h"

#include "support/provider_stand_in.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QHostAddress>
#include <QTimer>

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <tuple>

using namespace vantle;
using test::ProviderStandIn;

namespace {

constexpr quint16 kOllamaPort = 11434;
constexpr quint16 kLmStudioPort = 1234;
// Under the silence limits of both tests (5 s and 8 s).
constexpr int kTrickleMs = 3000;
// "a\n" over and over: 104,856 characters of one-letter lines.
constexpr qsizetype kShortLinesChars = 104'856;
// 15 MiB of ordinary words.
constexpr qsizetype kWordsChars = 15LL << 20;
// A long answer, many times over in one session.
constexpr qsizetype kLongSessionChars = 250'000;
constexpr int kPollMs = 20;

QString replyText(const QString& shape) {
    if (shape == QLatin1String("hung-tests")) return QStringLiteral("The fan is quiet and the processor idle.");
    if (shape == QLatin1String("short-lines")) return QStringLiteral("a\n").repeated(kShortLinesChars / 2);
    const qsizetype chars = shape == QLatin1String("long-session") ? kLongSessionChars : kWordsChars;
    const QString sentence = QStringLiteral(
        "The fan spins faster when the processor is busy, and the battery drains a little quicker on warm days. ");
    return sentence.repeated(chars / sentence.size() + 1).left(chars);
}

// What tells one write of the history file from the next: it is replaced whole.
using FileMark = std::tuple<ino_t, off_t, qint64, qint64>;

FileMark markOf(const QString& path) {
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0) return {};
    return {status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

// Whether the history on disk ends with `reply`, as the model's message.
bool historyEndsWith(const QString& reply) {
    const QList<ChatMessage> saved = AIChatStore::load(AIProvider::ollama).value.value_or(QList<ChatMessage>());
    return !saved.isEmpty() && saved.last().role == QLatin1String("model") && !saved.last().isError &&
           saved.last().text == reply;
}

bool listenOn(ProviderStandIn& server, quint16 port) {
    server.close();
    if (server.listen(QHostAddress::LocalHost, port)) return true;
    std::fprintf(stderr, "ollama_stand_in: cannot listen on 127.0.0.1:%d\n", port);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::quitOnTerminationSignals();
    const QString shape = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (shape != QLatin1String("short-lines") && shape != QLatin1String("words") &&
        shape != QLatin1String("long-session") && shape != QLatin1String("hung-tests")) {
        std::fprintf(stderr, "usage: ollama_stand_in short-lines|words|long-session|hung-tests\n");
        return 2;
    }
    const bool hungTests = shape == QLatin1String("hung-tests");
    QList<AIProvider> servers{AIProvider::ollama};
    if (hungTests) servers.append(AIProvider::lmStudio);
    for (const AIProvider server : servers) {
        if (AIKeychain::set(QStringLiteral("local"), server)) {
            std::fprintf(stderr, "ollama_stand_in: the keyring did not take the server's mark\n");
            return 1;
        }
    }

    ProviderStandIn ollama;
    if (!listenOn(ollama, kOllamaPort)) return 1;
    std::optional<ProviderStandIn> lmStudio;
    if (hungTests) {
        if (!listenOn(lmStudio.emplace(), kLmStudioPort)) return 1;
        lmStudio->setHandler([](const ProviderStandIn::Request& request) {
            if (request.path != "/v1/chat/completions") return ProviderStandIn::html("<h1>Not Found</h1>", 404);
            return ProviderStandIn::trickle(kTrickleMs);
        });
    }
    const QString text = replyText(shape);
    const ProviderStandIn::Reply reply = ProviderStandIn::whole(ProviderStandIn::Wire::ollama, text);
    const QString history = AIChatStore::historyPath(AIProvider::ollama);
    int replies = 0;
    ollama.setHandler([&](const ProviderStandIn::Request& request) {
        if (request.path == "/api/tags") {
            if (hungTests) return ProviderStandIn::trickle(kTrickleMs);
            return ProviderStandIn::json(R"({"models":[{"name":"llama3.2:latest"}]})");
        }
        if (request.path != "/api/chat") return ProviderStandIn::html("<h1>Not Found</h1>", 404);
        // The question was saved before it was sent: the next write is the reply's.
        const int number = ++replies;
        // Kept, 300 long requests would hold gigabytes here.
        ollama.forgetRequests();
        if (shape == QLatin1String("long-session")) {
            const qsizetype messages = request.json().value(QLatin1String("messages")).toArray().size();
            std::printf("request %d bytes %lld messages %lld history %lld\n", number,
                        static_cast<long long>(request.body.size()), static_cast<long long>(messages),
                        static_cast<long long>(QFileInfo(history).size()));
        }
        auto* watch = new QTimer(&app);
        QObject::connect(watch, &QTimer::timeout, watch, [=, before = markOf(history)]() mutable {
            const FileMark now = markOf(history);
            if (now == before) return;
            // Reading back a history of 15 MiB after every reply would weigh on
            // the runs that time the replies; a short one is read to be sure.
            before = now;
            if (hungTests && !historyEndsWith(text)) return;
            std::printf("saved %d\n", number);
            std::fflush(stdout);
            watch->deleteLater();
        });
        watch->start(kPollMs);
        return reply;
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
