// The rows of each detail kind, built from one set of readings.
#include "monitor_ui/stat_detail_popup.h"

#include "battery/battery_monitor.h"
#include "foundation/vantle_platform.h"
#include "sampling/cpu_monitor.h"
#include "ui_kit/reading_text.h"

#include <algorithm>
#include <cmath>

namespace vantle {
namespace {

using Row = StatDetailPopup::Row;
using Readings = StatDetailPopup::Readings;

// Turns a whole number into row text. Counts, percentages and minutes all go through here, and the
// callers append the unit, so a missing optional has to be ruled out before the call.
QString number(int value) { return QString::number(value); }

QString yesNo(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

// True when the estimate exists and lies within the bounds, both included: with 1 and 65534, a
// value of 65534 passes while 0 and 65535 fail. An empty optional gives false, so a caller may
// dereference the value after a true result.
bool between(const std::optional<int>& minutes, int low, int high) {
    return minutes && *minutes >= low && *minutes <= high;
}

// The average is the plain mean of the per-core clocks: cores at 3000 and 3600 MHz give 3300 MHz.
// With no cores listed it stays at the boost clock, which also avoids a division by zero.
QList<Row> clockRows(const Readings& r) {
    double average = r.cpu.boostClock;
    if (!r.cpu.cores.isEmpty()) {
        double sum = 0;
        for (const CoreInfo& core : r.cpu.cores) sum += core.clockMHz;
        average = sum / double(r.cpu.cores.size());
    }
    // The theoretical maximum is derived from the base clock, not read from a sensor: a base of
    // 3000 MHz shows as 3840 MHz. The factor 1.28 and the "~28%" in the last row state the same
    // limit, so change them together.
    return {
        {"CPU", r.cpu.cpuName},
        {"Base Clock", ReadingText::format("%.0f MHz", r.cpu.baseClock)},
        {"Boost Clock", ReadingText::format("%.0f MHz", r.cpu.boostClock)},
        {"Max Theoretical", ReadingText::format("%.0f MHz", r.cpu.baseClock * 1.28)},
        {"Avg Per-Core", ReadingText::format("%.0f MHz", average)},
        {"Source", r.cpu.clockSource},
        {"Load Scaling", "Boost rises with per-core usage (up to ~28% above base)"},
    };
}

// Only the sensor text depends on a condition; the three range rows are fixed text and do not
// follow the current reading.
QList<Row> temperatureRows(const Readings& r) {
    QString sensors = QStringLiteral("None (using estimate)");
    // The system version is tested before the sensor count, so the row says the sensors are
    // disabled even if the snapshot carries a positive count. A count of zero or less keeps the
    // estimate text.
    if (r.isMacOS26OrLater) {
        sensors = QStringLiteral("Disabled on this macOS");
    } else if (r.cpu.smcSensorCount >= 1) {
        sensors = number(r.cpu.smcSensorCount) + QStringLiteral(" active");
    }
    return {
        {"Current", ReadingText::format("%.1f °C", r.cpu.temperature)},
        {"Thermal State", CPUMonitor::thermalStateText(r.cpu.thermalState)},
        {"Data Source", r.cpu.tempSource},
        {"SMC Sensors", sensors},
        {"Nominal Range", "42–97 °C (scales with CPU load)"},
        {"Fair Range", "48–86 °C under moderate thermal pressure"},
        {"Serious/Critical", "58–90 °C — thermal throttling likely"},
    };
}

// The fixed rows come first, then one row per core up to the limit. "Active Cores" is the length
// of the sampled core list, which is a separate figure from the physical and logical counts above
// it.
QList<Row> coreRows(const Readings& r) {
    QList<Row> rows{
        {"Physical Cores", number(r.cpu.physicalCores)},
        {"Logical Threads", number(r.cpu.logicalCores)},
        {"Active Cores", number(int(r.cpu.cores.size())) + QStringLiteral(" monitored")},
        {"Total CPU Load", ReadingText::format("%.1f%%", r.cpu.totalUsage)},
    };
    // The list size is a qsizetype, so std::min needs that type spelled out to accept the int
    // constant beside it. The result is at most 8 and fits an int.
    const int shown = int(std::min<qsizetype>(r.cpu.cores.size(), StatDetailPopup::kMaximumCoreRows));
    for (int i = 0; i < shown; ++i) {
        rows.append(Row{QStringLiteral("Core ") + number(i),
                        ReadingText::format("%.0f%% @ %.0f MHz", r.cpu.cores[i].usage, r.cpu.cores[i].clockMHz)});
    }
    // The closing row appears only when cores were left out: 12 cores give "Core 0" to "Core 7"
    // and then "+4 more cores", while exactly 8 cores give no closing row.
    if (r.cpu.cores.size() > StatDetailPopup::kMaximumCoreRows) {
        rows.append(Row{QStringLiteral("…"), QStringLiteral("+") +
                                                 number(int(r.cpu.cores.size()) - StatDetailPopup::kMaximumCoreRows) +
                                                 QStringLiteral(" more cores in breakdown below")});
    }
    return rows;
}

// Each amount and the percentage come from the snapshot as they are. Nothing is recomputed here,
// so the rows agree with each other only as far as the snapshot's own fields do.
QList<Row> memoryRows(const Readings& r) {
    return {
        {"Total RAM", ReadingText::format("%.1f GB", r.cpu.memoryTotalGB)},
        {"Used", ReadingText::format("%.1f GB (%.0f%%)", r.cpu.memoryUsedGB, r.cpu.memoryUsedPercent)},
        {"Free", ReadingText::format("%.1f GB", r.cpu.memoryFreeGB)},
        {"Pressure", r.cpu.memoryPressure},
        {"Wired", ReadingText::format("%.1f GB", r.cpu.memoryWiredGB)},
        {"Compressed", ReadingText::format("%.1f GB", r.cpu.memoryCompressedGB)},
        {"Swap", ReadingText::format("%.1f GB", r.cpu.memorySwapGB)},
        {"Source", "/proc/meminfo (MemTotal − MemAvailable)"},
    };
}

// The percentage is the snapshot's own figure, not used divided by total at this point, so a total
// of zero causes no division here.
QList<Row> storageRows(const Readings& r) {
    return {
        {"Volume", r.cpu.diskVolumeName},
        {"Total", ReadingText::format("%.1f GB", r.cpu.diskTotalGB)},
        {"Used", ReadingText::format("%.1f GB (%.0f%%)", r.cpu.diskUsedGB, r.cpu.diskUsedPercent)},
        {"Free", ReadingText::format("%.1f GB", r.cpu.diskFreeGB)},
        {"Mount", "/ (system volume)"},
    };
}

// Rows for optional readings are left out when the value is missing, so the number and position of
// rows can differ from one call to the next. Nothing should address a battery row by a fixed
// index.
QList<Row> batteryRows(const Readings& r) {
    const BatterySnapshot& b = r.battery;
    // Presence decides only this first value. The rows below test their own readings, so a missing
    // battery shows "N/A" here without ending the list.
    QList<Row> rows{{"Level (menu bar)", b.isPresent ? number(b.levelPercent) + '%' : QStringLiteral("N/A")}};
    if (b.chemicalSoC) rows.append(Row{"Chemical gauge", number(*b.chemicalSoC) + '%'});
    if (b.rawMahLevelPercent) rows.append(Row{"Raw mAh SoC", number(*b.rawMahLevelPercent) + '%'});
    rows.append(Row{"Power Source", b.powerSource});
    rows.append(Row{"AC Connected", yesNo(b.isOnAC)});
    rows.append(Row{"Charging", yesNo(b.isCharging)});
    rows.append(Row{"Charge Rate", b.chargeRateText});
    // The signed pack power is preferred and printed with its sign, so −7.5 reads "-7.50 W". At a
    // magnitude of 0.05 W or less it counts as no reading, and the unsigned charge power is used
    // instead if positive: 0.03 with a charge power of 12 reads "12.0 W". If neither applies,
    // there is no row.
    if (std::abs(b.packWattsSigned) > 0.05) {
        rows.append(Row{"Pack Power", ReadingText::format("%+.2f W", b.packWattsSigned)});
    } else if (b.chargeWatts > 0) {
        rows.append(Row{"Pack Power", ReadingText::format("%.1f W", b.chargeWatts)});
    }
    if (b.amperageMa) rows.append(Row{"Amperage", number(*b.amperageMa) + QStringLiteral(" mA")});
    // Both halves are needed for a "current / maximum" text; with only one of them known the row
    // is dropped rather than shown half filled.
    if (b.rawCurrentMah && b.rawMaxMah) {
        rows.append(Row{"Capacity", number(*b.rawCurrentMah) + QStringLiteral(" / ") + number(*b.rawMaxMah) +
                                        QStringLiteral(" mAh")});
    }
    if (b.healthPercent) rows.append(Row{"Maximum Capacity", number(*b.healthPercent) + '%'});
    if (b.cycleCount) rows.append(Row{"Cycle Count", number(*b.cycleCount)});
    // Zero or negative minutes are treated like a missing value, so the row never reads "0 min".
    if (b.timeToFullMinutes && *b.timeToFullMinutes >= 1) {
        rows.append(Row{"Time to Full", number(*b.timeToFullMinutes) + QStringLiteral(" min")});
    }
    // The source row belongs to the remaining time and is added only with it, so it cannot stand
    // alone under an unrelated row.
    if (r.compactRemainingText) {
        rows.append(Row{"Time Remaining", *r.compactRemainingText});
        rows.append(Row{"Remaining source", b.remainingSource});
    }
    // The range check also guards the dereference below. From 60 minutes on, the text splits into
    // hours and minutes: 135 gives "2h 15m (pack draw)" and 60 gives "1h 0m (pack draw)", while 45
    // stays "45 min (pack draw)".
    if (between(b.liveEstimateMinutes, 1, 65534)) {
        const int m = *b.liveEstimateMinutes;
        rows.append(Row{"At current draw", m >= 60 ? QString::asprintf("%dh %dm (pack draw)", m / 60, m % 60)
                                                   : number(m) + QStringLiteral(" min (pack draw)")});
    }
    // The next three rows show the charge figures of separate sources side by side, unmerged, so a
    // disagreement between them stays visible.
    if (b.diagPmsetPercent) rows.append(Row{"pmset %", number(*b.diagPmsetPercent)});
    if (b.diagIOPSPercent)
        rows.append(Row{battery_source::powerSourceAPI + QStringLiteral(" %"), number(*b.diagIOPSPercent)});
    if (b.diagIOKitCurrentCapacity) {
        rows.append(Row{battery_source::registry + QStringLiteral(" capacity"), number(*b.diagIOKitCurrentCapacity)});
    }
    if (r.cpu.isLowPowerModeEnabled) rows.append(Row{"Power Saver", "On — clocks/background work may be reduced"});
    rows.append(Row{"Source", b.diagSourceLabel});
    rows.append(Row{"Note", "UI % matches menu bar; chemical gauge can trail."});
    return rows;
}

QList<Row> cpuPowerRows(const Readings& r) {
    // The choice rests on a case-sensitive search for "measured" in the source text. Rewording
    // that text where the snapshot is filled would switch the rows below to their estimate form.
    const bool measured = r.cpu.packagePowerSource.contains(QLatin1String("measured"));
    QList<Row> rows{{"CPU Power", ReadingText::format("%.1f W", r.cpu.packagePowerWatts)}};
    // The GPU, ANE and total figures are listed only for a measured source; for an estimate the
    // list goes straight on from the CPU power.
    if (measured) {
        rows.append(Row{"GPU Power", ReadingText::format("%.1f W", r.cpu.gpuPowerWatts)});
        rows.append(Row{"ANE Power", ReadingText::format("%.1f W", r.cpu.anePowerWatts)});
        rows.append(Row{"SoC Total", ReadingText::format("%.1f W", r.cpu.socPowerWatts)});
    }
    rows.append(QList<Row>{
        {"Reading", measured ? "Measured (IOReport)" : "Estimated from load"},
        {"Data Source", r.cpu.packagePowerSource},
        {"CPU Load", ReadingText::format("%.1f%%", r.cpu.totalUsage)},
        {"Thermal State", CPUMonitor::thermalStateText(r.cpu.thermalState)},
        {"Chip", r.cpu.cpuName},
        {"Typical Ceiling", ReadingText::format("~%.0f W", CPUMonitor::referencePowerWatts(r.cpu.cpuName))},
        // No energy-counter reader exists here: every power figure is the load estimate.
        {"IOReport", "Unavailable (using estimate)"},
        {"Method", measured ? "Apple Energy Model (CPU + GPU + ANE, no sudo)" : "Load × clock × chip profile estimate"},
        {"Boost Clock", ReadingText::format("%.0f MHz", r.cpu.boostClock)},
    });
    // External power is tested before charging, so a battery that charges while plugged in reads
    // "Plugged in". "Charging" shows only when the snapshot reports charging without external
    // power. Without a battery the row is left out.
    if (r.battery.isPresent) {
        rows.append(Row{"Power Context", r.battery.isOnAC       ? "Plugged in"
                                         : r.battery.isCharging ? "Charging"
                                                                : "On battery"});
    }
    if (r.cpu.isLowPowerModeEnabled) rows.append(Row{"Power Saver", "On — expect lower clocks under load"});
    return rows;
}

}  // namespace

// Gathers everything the rows need into values of its own, so rows() can build a list without a
// monitor object and later samples do not alter a list being built.
StatDetailPopup::Readings StatDetailPopup::readingsOf(const CPUMonitor& m, const BatteryMonitor& battery) {
    Readings r;
    r.cpu = m.snapshot();
    r.powerHistory = m.powerHistory();
    r.isMacOS26OrLater = VantlePlatform::isMacOS26OrLater();
    r.battery = battery.snapshot();
    r.compactRemainingText = battery.timeRemainingShortText();
    return r;
}

// The switch has no default label, which lets a compiler warn when a new kind is not handled. A
// value outside the enumeration falls through to an empty title. A new kind needs a case here and
// in rows().
QString StatDetailPopup::title(StatDetailKind kind) {
    switch (kind) {
    case StatDetailKind::clock: return QStringLiteral("Clock Speed Details");
    case StatDetailKind::temperature: return QStringLiteral("Temperature Details");
    case StatDetailKind::cores: return QStringLiteral("Core & Thread Details");
    case StatDetailKind::memory: return QStringLiteral("Memory Details");
    case StatDetailKind::storage: return QStringLiteral("Storage Details");
    case StatDetailKind::battery: return QStringLiteral("Battery Details");
    case StatDetailKind::cpuPower: return QStringLiteral("SoC Power Details");
    }
    return {};
}

// Picks the builder for the kind. The builders share no state, and an unknown kind gives an empty
// list rather than an error.
QList<StatDetailPopup::Row> StatDetailPopup::rows(StatDetailKind kind, const Readings& readings) {
    switch (kind) {
    case StatDetailKind::clock: return clockRows(readings);
    case StatDetailKind::temperature: return temperatureRows(readings);
    case StatDetailKind::cores: return coreRows(readings);
    case StatDetailKind::memory: return memoryRows(readings);
    case StatDetailKind::storage: return storageRows(readings);
    case StatDetailKind::battery: return batteryRows(readings);
    case StatDetailKind::cpuPower: return cpuPowerRows(readings);
    }
    return {};
}

// With a reference of 5 W the scaled value is 6 W, so the floor of 8 W wins; with 20 W the top is
// 24 W, and a sample of 30 W raises it to 30 W. An empty history leaves the first two to decide.
double StatDetailPopup::powerGraphMaximum(const QString& cpuName, const QList<double>& powerHistory) {
    double top = std::max(8.0, 1.2 * CPUMonitor::referencePowerWatts(cpuName));
    for (double sample : powerHistory) {
        // Samples that are not finite are skipped: a single infinite one would make the top of the
        // graph infinite and leave no usable scale.
        if (std::isfinite(sample)) top = std::max(top, sample);
    }
    return top;
}

}  // namespace vantle
