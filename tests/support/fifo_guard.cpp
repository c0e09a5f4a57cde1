/*
 * Runs a piece of work beside a watchdog thread that steps in only when the time limit has passed.
 * The two share a flag under a mutex, and the watchdog is joined before the result is returned, so
 * its references to local variables stay valid.
 */
#include "support/fifo_guard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vantle::test {

bool finishesWithoutWaitingOn(const QString& fifo, const std::function<void()>& work, int limitMs) {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    const QByteArray name = QFile::encodeName(fifo);
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> hold(lock);
        if (changed.wait_for(hold, std::chrono::milliseconds(limitMs), [&] { return done; })) return;
        // Opening for reading without blocking succeeds even with no writer, and this open end
        // lets the write-side opens below succeed too.
        const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // Until the work ends: a writer that comes and goes ends every wait on the FIFO.
        while (!changed.wait_for(hold, std::chrono::milliseconds(20), [&] { return done; })) {
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
        if (reader >= 0) ::close(reader);
    });
    QElapsedTimer elapsed;
    elapsed.start();
    work();
    const qint64 took = elapsed.elapsed();
    {
        const std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    changed.notify_all();
    watchdog.join();
    // Work freed by the watchdog has run past the limit, so it still counts as a failure.
    return took < limitMs;
}

bool makeFifo(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

}  // namespace vantle::test
