/*
 * Publishes the Lab's present state as one JSON object for other programs to read. write() runs
 * three steps: gather() copies the values out of the shared stores and monitors, document() turns
 * that copy into JSON, and writeTo() puts it on disk. Since document() takes its readings from
 * Inputs and writeTo() takes any path, each step can run on its own with chosen values.
 */
#include "lab/lab_status_file.h"

#include "battery/battery_monitor.h"
#include "foundation/build_channel.h"
#include "foundation/json_writing.h"
#include "lab/compile_farm_detector.h"
#include "lab/meeting_cloak.h"
#include "lab/polite_peer.h"
#include "lab/power_receipt_store.h"
#include "lab/soc_budget_store.h"
#include "platform/own_file.h"
#include "platform/paths.h"
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "sampling/process_monitor.h"
#include "sampling/thermal_weather.h"
#include "settings/settings_keys.h"

#include <QFileInfo>
#include <QJsonArray>

namespace vantle {

QString LabStatusFile::path() { return platform::Paths::dataHome() + QStringLiteral("/Vantle/") + kFileName; }

// The switch has no default branch, so a compiler can warn when a new state is left out. A value
// outside the enum falls through to "UNKNOWN". The snapshot card uses these texts too, so changing
// one changes both outputs.
QString LabStatusFile::thermalStateText(platform::ThermalState state) {
    switch (state) {
    case platform::ThermalState::Nominal: return QStringLiteral("NOMINAL");
    case platform::ThermalState::Fair: return QStringLiteral("FAIR");
    case platform::ThermalState::Serious: return QStringLiteral("SERIOUS");
    case platform::ThermalState::Critical: return QStringLiteral("CRITICAL");
    }
    return QStringLiteral("UNKNOWN");
}

// Copies the snapshots and the process list instead of keeping references, so document() works on
// values that later monitor updates do not touch.
LabStatusFile::Inputs LabStatusFile::gather() {
    const CompileFarmDetector& detector = CompileFarmDetector::shared();
    const SOCBudgetStore& budget = SOCBudgetStore::shared();
    const ProcessMonitor& processes = ProcessMonitor::shared();
    Inputs in;
    in.now = QDateTime::currentDateTimeUtc();
    in.cpu = CPUMonitor::shared().snapshot();
    in.battery = BatteryMonitor::shared().snapshot();
    in.weather = ThermalWeather::current();
    in.whisperOn = SettingsKeys::whisperMode.value();
    in.building = detector.isBuilding();
    in.coolingDown = detector.isCoolingDown();
    in.sessionWh = PowerReceiptStore::shared().sessionWh();
    in.budgetGoalWh = budget.goalWh();
    in.budgetUsedWh = budget.usedWh();
    in.budgetHeatMinutes = budget.heatMinutes();
    in.meetingCloakActive = MeetingCloak::shared().shouldCloak();
    // The flag and the name come from different classes, and the name is copied whatever the flag
    // says. A reader that wants to know whether the program is yielding must look at
    // polite_peer_active, not at peer_name.
    in.politePeerActive = MonitorActivity::shouldYieldToPeer();
    in.peerName = PolitePeer::shared().peerName();
    // A list the stopped monitor left behind is no status of now.
    if (processes.areListsCurrent()) in.topCPU = processes.topByCPU();
    return in;
}

QJsonObject LabStatusFile::document(const Inputs& in) {
    QJsonArray top;
    // Bounded by the list and by kMaxTopProcesses: eight processes give five entries, two give
    // two. An empty list, as when the monitor's lists are not current, still yields "top_cpu" as
    // an empty array, so the member is present either way.
    for (qsizetype i = 0; i < in.topCPU.size() && i < kMaxTopProcesses; ++i) {
        const ProcessSnapshot& process = in.topCPU.at(i);
        top.append(QJsonObject{{QStringLiteral("cpu"), json_writing::finiteOrNull(process.cpuPercent)},
                               {QStringLiteral("name"), process.name},
                               {QStringLiteral("pid"), process.pid}});
    }
    // QJsonObject keeps its members ordered by key, so the sorted output does not depend on the
    // order here or on the later inserts. JSON has no notation for NaN or infinity, hence
    // finiteOrNull around the measured doubles. Programs look the members up by these names, so
    // renaming one breaks its readers.
    QJsonObject object{
        {QStringLiteral("budget_goal_wh"), json_writing::finiteOrNull(in.budgetGoalWh)},
        {QStringLiteral("budget_heat_minutes"), json_writing::finiteOrNull(in.budgetHeatMinutes)},
        {QStringLiteral("budget_used_wh"), json_writing::finiteOrNull(in.budgetUsedWh)},
        {QStringLiteral("compile_farm_building"), in.building},
        {QStringLiteral("compile_farm_cooldown"), in.coolingDown},
        {QStringLiteral("cpu_name"), in.cpu.cpuName},
        {QStringLiteral("cpu_percent"), json_writing::finiteOrNull(in.cpu.totalUsage)},
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("meeting_cloak_active"), in.meetingCloakActive},
        {QStringLiteral("package_watts"), json_writing::finiteOrNull(in.cpu.packagePowerWatts)},
        {QStringLiteral("peer_name"), in.peerName},
        {QStringLiteral("polite_peer_active"), in.politePeerActive},
        {QStringLiteral("session_wh_est"), json_writing::finiteOrNull(in.sessionWh)},
        {QStringLiteral("temperature_c"), json_writing::finiteOrNull(in.cpu.temperature)},
        {QStringLiteral("thermal_state"), thermalStateText(in.cpu.thermalState)},
        {QStringLiteral("top_cpu"), top},
        {QStringLiteral("updated_at"), in.now.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("version"), BuildChannel::appVersion()},
        {QStringLiteral("weather"), rawValue(in.weather)},
        {QStringLiteral("weather_label"), title(in.weather)},
        {QStringLiteral("whisper_on"), in.whisperOn},
    };
    // Without a battery both members are absent, not null or 0, so a reader must test for their
    // presence.
    if (in.battery.isPresent) {
        object.insert(QStringLiteral("battery_percent"), in.battery.levelPercent);
        // External power, or charging.
        object.insert(QStringLiteral("on_ac"), in.battery.isOnAC || in.battery.isCharging);
    }
    return object;
}

bool LabStatusFile::write() { return writeTo(path(), document(gather())); }

bool LabStatusFile::writeTo(const QString& path, const QJsonObject& document) {
    // The folder is made first because the file is created inside it. When that fails nothing is
    // written, and the caller gets the same false as for a failed write.
    if (!platform::OwnFile::makeFolder(QFileInfo(path).absolutePath(), 0700)) return false;
    // For the user's own programs (it lists their processes); written again
    // every 30 s, so never waited on.
    return platform::OwnFile::write(path, json_writing::pretty(document).toUtf8(), 0600, platform::OwnFile::Sync::no)
        .ok();
}

}  // namespace vantle
