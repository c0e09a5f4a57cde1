#include "battery/battery_monitor.h"
#include "platform/termination_signals.h"
#include "platform/user_defaults.h"
#include "sampling/cpu_monitor.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

using namespace vantle;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantle");
    QApplication::setQuitOnLastWindowClosed(false);
    platform::quitOnTerminationSignals();
    platform::UserDefaults::shared();

    // Until the status item exists, the live load goes to the terminal.
    CPUMonitor& cpu = CPUMonitor::shared();
    QObject::connect(&cpu, &CPUMonitor::totalUsageChanged, &cpu, [&cpu] {
        QTextStream(stdout) << QString("CPU %1%  RAM %2 / %3 GB  load %4\n")
                                   .arg(cpu.totalUsage(), 0, 'f', 1)
                                   .arg(cpu.memoryUsedGB(), 0, 'f', 1)
                                   .arg(cpu.memoryTotalGB(), 0, 'f', 1)
                                   .arg(cpu.loadAverage1(), 0, 'f', 2)
                            << Qt::flush;
    });
    BatteryMonitor& battery = BatteryMonitor::shared();
    QTimer::singleShot(600, &cpu, [&cpu, &battery] {
        cpu.start();
        battery.start();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &cpu, [&cpu, &battery] {
        cpu.stop();
        battery.stop();
    });
    return QApplication::exec();
}
