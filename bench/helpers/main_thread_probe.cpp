// When the real program's main thread is free again, for the scripts that
// time it: a property of its status item (an object of the main thread) read
// over the session bus of $DBUS_SESSION_BUS_ADDRESS, from a process that is
// already up, so the time of starting a client is not counted.
//   main_thread_probe SERVICE
// For each line read, reads the property until two reads in a row are
// answered within 0.1 s and prints when the first of them was sent (ns since
// the epoch), or "none" when that did not come within 300 s.
//   main_thread_probe SERVICE trace
// Reads it again and again, 20 ms apart, until killed, and prints for each
// read "SENT ANSWERED" (ns since the epoch; ANSWERED is "error" when the read
// failed): the longest answer is the longest the main thread was held.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

constexpr qint64 kQuickNs = 100'000'000;
constexpr int kLongestMs = 300'000;
constexpr int kTraceGapMs = 20;

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool trace = argc == 3 && std::string(argv[2]) == "trace";
    if (argc != 2 && !trace) {
        std::fprintf(stderr, "usage: main_thread_probe SERVICE [trace]\n");
        return 2;
    }
    QDBusMessage read = QDBusMessage::createMethodCall(
        QString::fromLocal8Bit(argv[1]), QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    read << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Id");
    QDBusConnection bus = QDBusConnection::sessionBus();
    while (trace) {
        const qint64 sent = nowNs();
        const bool answered = bus.call(read, QDBus::Block, kLongestMs).type() == QDBusMessage::ReplyMessage;
        if (answered) {
            std::printf("%lld %lld\n", static_cast<long long>(sent), static_cast<long long>(nowNs()));
        } else {
            std::printf("%lld error\n", static_cast<long long>(sent));
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(kTraceGapMs));
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        const qint64 asked = nowNs();
        int quick = 0;
        qint64 freeAt = 0;
        while (quick < 2 && nowNs() - asked < kLongestMs * 1'000'000LL) {
            const qint64 sent = nowNs();
            const QDBusMessage reply = bus.call(read, QDBus::Block, kLongestMs);
            if (reply.type() != QDBusMessage::ReplyMessage) break;
            if (nowNs() - sent < kQuickNs) {
                if (quick++ == 0) freeAt = sent;
            } else {
                quick = 0;
            }
        }
        if (quick < 2) {
            std::printf("none\n");
        } else {
            std::printf("%lld\n", static_cast<long long>(freeAt));
        }
        std::fflush(stdout);
    }
    return 0;
}
