// A burst of writes to the user defaults reaches the disk coalesced, and the
// last value is on disk once the store goes away (as at quit).
//
// File writes are counted from outside the store: every atomic save puts a new
// file under the name (linked from an unnamed temp file, or renamed onto it),
// which inotify reports as one create or one moved-to event.

#include "bench_report.h"

#include "platform/user_defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

using vantle::platform::UserDefaults;
namespace bench = vantle::bench;

namespace {

constexpr int kBurst = 1000;
const QString kKey = QStringLiteral("bench.burst.value");

// Counts the saves of one file name in one folder.
class SaveWatcher {
public:
    SaveWatcher(const QString& folder, const QString& fileName) : m_name(QFile::encodeName(fileName)) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0) {
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
        }
    }
    ~SaveWatcher() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }

    // Saves seen since the last call.
    int drain() {
        int saves = 0;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && m_name == event->name) ++saves;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return saves;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_watch = -1;
};

std::optional<double> valueOnDisk(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue value = document.object().value(kKey);
    if (!value.isDouble()) return std::nullopt;
    return value.toDouble();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "defaults_burst: no temp folder\n");
        return 1;
    }
    const QString folder = dir.path() + "/Vantle";
    QDir().mkpath(folder);
    SaveWatcher watcher(folder, "defaults.json");
    SaveWatcher quitWatcher(folder, "quit.json");
    if (!watcher.isValid() || !quitWatcher.isValid()) {
        std::fprintf(stderr, "defaults_burst: inotify unavailable: %s\n", std::strerror(errno));
        return 1;
    }

    // The burst: one write per turn of the event loop, as a dragged slider would send them.
    const QString path = folder + "/defaults.json";
    auto store = std::make_unique<UserDefaults>(path);
    // A user's file already exists, so each save replaces it.
    store->setString(QStringLiteral("bench.burst.existing"), QStringLiteral("kept"));
    store->flush();
    const int seedSaves = watcher.drain();
    const quint64 seedCount = store->fileWrites();
    if (seedSaves != 1) {
        std::fprintf(stderr, "defaults_burst: the watcher saw %d saves of one flush\n", seedSaves);
        return 1;
    }
    bench::Samples setSamples;
    int written = 0;
    qint64 lastValue = 0;
    QEventLoop loop;
    QTimer burst;
    burst.setInterval(0);
    QObject::connect(&burst, &QTimer::timeout, [&] {
        lastValue = written + 1;
        const auto start = bench::Clock::now();
        store->setInteger(kKey, lastValue);
        setSamples.add(bench::nanosecondsBetween(start, bench::Clock::now()));
        if (++written == kBurst) {
            burst.stop();
            // Long enough for the coalescing timer to fire, and to fire again if it were going to.
            QTimer::singleShot(3 * UserDefaults::kCoalesceMs, &loop, &QEventLoop::quit);
        }
    });
    const auto burstStart = bench::Clock::now();
    burst.start();
    loop.exec();
    const double burstMs = bench::nanosecondsBetween(burstStart, bench::Clock::now()) / 1e6;
    const int burstSaves = watcher.drain();
    const quint64 storeCount = store->fileWrites() - seedCount;

    // As at quit: the store goes away and must leave its last value behind.
    store.reset();
    const int saves = burstSaves + watcher.drain();
    const auto onDisk = valueOnDisk(path);
    const bool lastOnDisk = onDisk && *onDisk == static_cast<double>(lastValue);

    // The quit path alone: a burst with no event loop at all, then the store is destroyed.
    const QString quitPath = folder + "/quit.json";
    qint64 quitLast = 0;
    {
        UserDefaults quitStore(quitPath);
        for (int i = 1; i <= kBurst; ++i) quitStore.setInteger(kKey, quitLast = i);
    }
    const int quitSaves = quitWatcher.drain();
    const auto quitOnDisk = valueOnDisk(quitPath);
    const bool quitLastOnDisk = quitOnDisk && *quitOnDisk == static_cast<double>(quitLast);

    bench::printFigure("defaults_burst_writes", written, "count", 0);
    bench::printFigure("defaults_burst_file_writes", burstSaves, "count", 0);
    bench::printFigure("defaults_burst_store_file_writes", static_cast<double>(storeCount), "count", 0);
    bench::printFigure("defaults_burst_wall_time", burstMs, "ms", 1);
    bench::printFigure("defaults_set_median", setSamples.median() / 1000, "us", 3);
    bench::printFigure("defaults_file_writes_with_quit", saves, "count", 0);
    bench::printFigure("defaults_last_value_on_disk", lastOnDisk ? 1 : 0, "bool", 0);
    bench::printFigure("defaults_quit_file_writes", quitSaves, "count", 0);
    bench::printFigure("defaults_quit_last_value_on_disk", quitLastOnDisk ? 1 : 0, "bool", 0);
    if (static_cast<quint64>(burstSaves) != storeCount) {
        std::fprintf(stderr, "defaults_burst: the store counted %llu writes, the file system saw %d\n",
                     static_cast<unsigned long long>(storeCount), burstSaves);
    }
    return lastOnDisk && quitLastOnDisk ? 0 : 1;
}
