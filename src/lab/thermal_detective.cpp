/*
 * Turns one set of readings into a headline, a list of bullets and a suggestion. The readings are
 * gathered into an Evidence first, and the rules work from that alone, so the same evidence gives
 * the same report. The headline and the suggestion each come from their own chain of conditions
 * where the first match wins. Their thresholds differ, so the two can speak of different causes.
 */
#include "lab/thermal_detective.h"

#include "battery/battery_monitor.h"
#include "foundation/number_text.h"
#include "lab/compile_farm_detector.h"
#include "lab/lab_status_file.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"
#include "sampling/thermal_weather.h"

namespace vantle {

// When the process list is not current, busiest stays empty. The process bullets then drop out,
// and both chains fall through to the build, battery, weather and load rules.
ThermalDetective::Evidence ThermalDetective::currentEvidence() {
    const CompileFarmDetector& detector = CompileFarmDetector::shared();
    const ProcessMonitor& processes = ProcessMonitor::shared();
    Evidence e;
    e.weather = ThermalWeather::current();
    e.cpu = CPUMonitor::shared().snapshot();
    e.battery = BatteryMonitor::shared().snapshot();
    e.building = detector.isBuilding();
    e.matchedNames = detector.matchedNames();
    // A list the stopped monitor left behind is no evidence of now.
    if (processes.areListsCurrent()) e.busiest = processes.topByCPU();
    return e;
}

DetectiveReport ThermalDetective::investigate() { return investigate(currentEvidence()); }

DetectiveReport ThermalDetective::investigate(const Evidence& e) {
    // mid() copes with a list shorter than three. Index 0 is taken as the top process below, so
    // the list must come sorted busiest first.
    const QList<ProcessSnapshot> procs = e.busiest.mid(0, 3);
    // Humid alone is not hot here, although it is enough for the cooling advice at the end.
    const bool hot = e.weather == ThermalWeatherKind::heatwave || e.weather == ThermalWeatherKind::storm;
    DetectiveReport report;
    report.weather = e.weather;

    // The emptiness test has to come before procs[0] is read, here and in both chains below.
    if (!procs.isEmpty() && procs[0].cpuPercent >= 8) {
        report.bullets.append(QStringLiteral("Top CPU: ") + procs[0].name + QStringLiteral(" (") +
                              NumberText::fixed(procs[0].cpuPercent, 0) + QStringLiteral("%)"));
    }
    // Starts at 1 because the top process has its own bullet and a higher bar. With 12, 4 and 2
    // percent, the first two are listed and the third is left out.
    for (qsizetype i = 1; i < procs.size(); ++i) {
        if (procs[i].cpuPercent >= 3) {
            report.bullets.append(procs[i].name + QStringLiteral(" · ") + NumberText::fixed(procs[i].cpuPercent, 0) +
                                  QStringLiteral("%"));
        }
    }
    if (!e.battery.isPresent) {
        report.bullets.append(QStringLiteral("Power: desktop / no battery"));
    } else {
        // Charging is tested before AC, so "on AC" is what a machine shows when it is plugged in
        // but not charging.
        const QString source = e.battery.isCharging ? QStringLiteral("Power: charging (")
                               : e.battery.isOnAC   ? QStringLiteral("Power: on AC (")
                                                    : QStringLiteral("Power: on battery (");
        report.bullets.append(source + QString::number(e.battery.levelPercent) + QStringLiteral("%)"));
    }
    if (e.cpu.isLowPowerModeEnabled) report.bullets.append(QStringLiteral("Power Saver is ON"));
    report.bullets.append(QStringLiteral("Thermal weather: ") + title(e.weather) + QStringLiteral(" · ") +
                          NumberText::fixed(e.cpu.temperature, 0) + QStringLiteral("°C · CPU ") +
                          NumberText::fixed(e.cpu.totalUsage, 0) + QStringLiteral("%"));
    report.bullets.append(QStringLiteral("Linux thermal: ") + LabStatusFile::thermalStateText(e.cpu.thermalState));
    if (e.building) {
        // The names can be empty while a build is reported; the bullet then ends without the
        // colon.
        const QString names = e.matchedNames.join(QStringLiteral(", "));
        report.bullets.append(QStringLiteral("Compile farm active") +
                              (names.isEmpty() ? QString() : QStringLiteral(": ") + names));
    }

    // A busy process outranks a running build: a compiler at 30 percent is named itself, and the
    // compile farm makes the headline only when the top process stays under 15.
    if (!procs.isEmpty() && procs[0].cpuPercent >= 15) {
        report.headline = QStringLiteral("Warm because ") + procs[0].name + QStringLiteral(" is busy");
    } else if (e.building) {
        report.headline = QStringLiteral("Warm because a compile farm is running");
    } else if (hot) {
        report.headline = QStringLiteral("Warm — thermal pressure is elevated");
    } else if (e.cpu.totalUsage >= 50) {
        report.headline = QStringLiteral("Warm because overall CPU load is high");
    } else {
        report.headline = QStringLiteral("Not especially hot right now");
    }

    // The bar for asking to quit something is higher than the one for naming it. A process at 25
    // percent during a build on AC is the headline's cause, but the suggestion is to let the build
    // finish.
    if (!procs.isEmpty() && procs[0].cpuPercent >= 40) {
        report.suggestion = QStringLiteral("Quit or pause ") + procs[0].name +
                            QStringLiteral(" if you don't need it, then wait a minute for temps to fall.");
    } else if (e.battery.isPresent && !e.battery.isOnAC && !e.battery.isCharging) {
        // Comes before the build advice, so a build on battery gets this text.
        report.suggestion = QStringLiteral("Plug in AC or enable Power Saver to reduce heat while on battery.");
    } else if (e.building) {
        report.suggestion = QStringLiteral(
            "Let the build finish — compile-farm cool-down will lower sampling after tools exit.");
    } else if (e.weather >= ThermalWeatherKind::humid) {
        report.suggestion = QStringLiteral(
            "Close heavy apps, unplug accessories if needed, and give the chassis a minute to cool.");
    } else {
        report.suggestion = QStringLiteral("You're fine. Keep an eye on top processes if heat returns.");
    }
    return report;
}

}  // namespace vantle
