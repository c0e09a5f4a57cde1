// What the soaks share (bench/soak.cpp, bench/click_soak.cpp): the program
// started as `main` starts it, and what they read of their own process
// (resident memory, descriptors, threads and widgets).
#pragma once

#include "cleaner/cleaner_work_pool.h"
#include "platform/user_defaults.h"
#include "settings/monitor_ui_style.h"
#include "shell/app_delegate.h"
#include "shell/content_view.h"
#include "shell/popover_controller.h"
#include "shell/status_item_controller.h"
#include "ui_kit/application_style.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QElapsedTimer>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace vantle::bench {

struct Usage {
    double residentMB = 0;
    int descriptors = 0;
    int threads = 0;
    int widgets = 0;
    QString threadNames;
};

// Threads by name. A pool's threads come and go with its jobs (an idle one
// stays 30 s) and carry the pool's name, Qt's "Thread (pooled)" when it has
// none: they are counted apart from the threads that stay.
struct Threads {
    int staying = 0;
    QString names;
};

inline Threads currentThreads() {
    const QString pooled[] = {QStringLiteral("Thread (pooled)"), CleanerWorkPool::shared().objectName().left(15)};
    QMap<QString, int> counts;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly)) ++counts[QString::fromUtf8(comm.readAll().trimmed())];
    }
    Threads threads;
    QStringList names;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (!std::count(std::begin(pooled), std::end(pooled), it.key())) threads.staying += it.value();
        names << QStringLiteral("%1 ×%2").arg(it.key()).arg(it.value());
    }
    threads.names = names.join(QStringLiteral(", "));
    return threads;
}

inline Usage currentUsage() {
    Usage usage;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2) continue;
            if (fields[0] == "VmRSS:") usage.residentMB = fields[1].toDouble() / 1024.0;
        }
    }
    usage.descriptors = static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size());
    usage.widgets = static_cast<int>(QApplication::allWidgets().size());
    const Threads threads = currentThreads();
    usage.threads = threads.staying;
    usage.threadNames = threads.names;
    return usage;
}

// What drives the program: a step every `stepMs` on its event loop, the
// panel's page, and the code the run ends with.
class PanelDriver : public QObject {
public:
    static constexpr MonitorUIStyle kStyles[] = {MonitorUIStyle::modern, MonitorUIStyle::legacy,
                                                 MonitorUIStyle::glassdeck};

    int exitCode() const { return m_exitCode; }

protected:
    PanelDriver(AppDelegate& delegate, int stepMs) : m_delegate(delegate) {
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start(stepMs);
        m_clock.start();
    }
    virtual void step() = 0;

    PopoverController& popover() { return m_delegate.statusItemController()->popover(); }
    ContentView* contentView() { return qobject_cast<ContentView*>(popover().popoverHosting()); }

    AppDelegate& m_delegate;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_exitCode = 1;
};

// Starts the program (the same application delegate, status item, monitors and
// panel as `vantle`), makes its driver with `makeDriver(delegate)` and runs
// the event loop; the driver's `exitCode()`.
template <typename MakeDriver>
int runProgram(int argc, char** argv, MakeDriver makeDriver) {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    ApplicationStyle::install();
    QApplication::setApplicationName("Vantle");
    QApplication::setQuitOnLastWindowClosed(false);
    platform::UserDefaults::shared();
    AppDelegate delegate;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationDidFinishLaunching();
    auto driver = makeDriver(delegate);
    QApplication::exec();
    return driver->exitCode();
}

}  // namespace vantle::bench
