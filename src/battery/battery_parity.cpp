// The parity check that compares the battery figures across sources, and the
// battery diagnostics text.
#include "battery/battery_monitor.h"

#include "platform/pasteboard.h"
#include "settings/settings_keys.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace vantle {

namespace {

// Stands in for any reading that is missing, so a report line keeps its shape and an absent figure
// can't be taken for a 0.
const QString kDash = QStringLiteral("—");
const QString kTitleVersion = QStringLiteral(" — v1.5.8");

QString numberOrDash(const std::optional<int>& value) { return value ? QString::number(*value) : kDash; }
QString percentOrDash(const std::optional<int>& value) { return value ? QString::number(*value) + '%' : kDash; }

// Compares the largest and smallest value, which bounds the gap between every pair: 80, 81 and 82
// with a limit of 1 fail, because 82 - 80 = 2, although neighbours differ by only 1. The empty
// case must return first, since minmax_element would then give end iterators that can't be
// dereferenced. A single value passes.
bool spreadAtMost(const std::vector<int>& values, int limit) {
    if (values.empty()) return true;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return *high - *low <= limit;
}

}  // namespace

// Runs one check at a time: a call made while one is pending returns at once. The slow reads
// happen on a private queue, and finishParityCheck is then called through onMain to publish the
// result. The running flag is tested and set here without a lock, so calls belong on the thread
// where finishParityCheck clears it.
void BatteryMonitor::runParityCheck() {
    if (m_parityRunning) return;
    m_parityRunning = true;
    Q_EMIT parityRunningChanged();
    // These figures are copied before the job is queued, so the check compares what was published
    // when it was asked for, and the queue never has to touch the live snapshot.
    const int level = snapshot().levelPercent;
    const std::optional<int> remaining = snapshot().timeRemainingMinutes;
    const QString source = snapshot().remainingSource;
    // The queue is created by the first check and kept for later ones.
    if (!m_parityQueue) {
        m_parityQueue = std::make_unique<platform::SerialQueue>(QStringLiteral("kelvas.battery.parity"),
                                                                QThread::NormalPriority);
    }
    // The reads below use the plain pointer, while the last step goes through this guarded one,
    // because that step may still be waiting when the monitor is destroyed.
    QPointer<BatteryMonitor> weak(this);
    m_parityQueue->async([this, weak, level, remaining, source] {
        // The monitor outlives this step: its destructor joins this queue first.
        const auto powerSource = readPowerSourceSnapshot();
        // The sources are read one after another, so their figures come from slightly different
        // moments. A tool that can't be read gives an empty result, and the report is still made.
        const auto pmset = readPmsetSnapshot();
        const ProfilerBattery profiler = readProfilerBattery();
        const ParityReport report = makeParityReport(level, remaining, source, powerSource, pmset, profiler,
                                                     QDateTime::currentDateTimeUtc());
        // A report that does not encode is still published; only the stored copy is skipped.
        const QByteArray data = report.toJsonData();
        if (!data.isEmpty()) SettingsKeys::batteryLastParityReport.set(data);
        platform::onMain([weak, report] {
            if (weak) weak->finishParityCheck(report);
        });
    });
}

// The report is stored and announced before the running flag drops, so a listener that waits for
// the flag to clear already finds the new report in place.
void BatteryMonitor::finishParityCheck(const ParityReport& report) {
    m_parityReport = report;
    Q_EMIT parityReportChanged();
    m_parityRunning = false;
    Q_EMIT parityRunningChanged();
}

// Works from its arguments alone, the clock time included, so fixed inputs give a fixed report. It
// copies the readings, judges charge and remaining time separately, and then writes the summary
// and the detail text from those two verdicts.
BatteryMonitor::ParityReport BatteryMonitor::makeParityReport(
    int level, std::optional<int> remaining, const QString& source, const std::optional<Snapshot>& powerSource,
    const std::optional<Snapshot>& pmset, const ProfilerBattery& profiler, const QDateTime& checkedAt) {
    ParityReport r;
    // A source that could not be read leaves its fields empty, which keeps it out of the
    // comparison and prints as a dash.
    if (powerSource) {
        r.iopsPercent = powerSource->levelPercent;
        r.iopsRemainingMin = powerSource->timeRemainingMinutes;
    }
    if (pmset) {
        r.pmsetPercent = pmset->levelPercent;
        r.pmsetRemainingMin = pmset->timeRemainingMinutes;
    }
    r.profilerSoC = profiler.stateOfCharge;
    r.profilerHealth = profiler.maximumCapacity;
    r.kelvasPercent = level;
    r.kelvasRemainingMin = remaining;
    r.kelvasSource = source;

    // The published level always takes part, even at 0, while a source counts only from 1 up. With
    // a level of 80, readings of 81, 0 and 79 leave 80, 81 and 79; the spread is 2, so the charge
    // check fails.
    std::vector<int> percents{level};
    for (const auto& p : {r.iopsPercent, r.pmsetPercent, r.profilerSoC}) {
        if (p && *p >= 1) percents.push_back(*p);
    }
    r.percentOK = spreadAtMost(percents, 1);
    // Only minutes from 1 to 65534 count, the range BatterySnapshot::isValidMinutes accepts. Fewer
    // than two usable values leave nothing to compare and pass. For example, 120, 124 and 126
    // spread over 6 minutes and fail.
    std::vector<int> minutes;
    for (const auto& m : {remaining, r.iopsRemainingMin, r.pmsetRemainingMin}) {
        if (m && *m >= 1 && *m <= 65534) minutes.push_back(*m);
    }
    r.remainingOK = minutes.size() < 2 || spreadAtMost(minutes, 5);

    if (r.percentOK && r.remainingOK) {
        r.summary = QStringLiteral("Matches local Linux sources");
    } else if (r.percentOK) {
        r.summary = QStringLiteral("Mismatch: remaining time");
    } else if (r.remainingOK) {
        r.summary = QStringLiteral("Mismatch: charge %");
    } else {
        r.summary = QStringLiteral("Mismatch: % and remaining");
    }
    // Must be set before the lines are built, because the "Checked" line dereferences it.
    r.checkedAt = checkedAt.toUTC();

    const QStringList lines{
        QStringLiteral("Vantle battery parity") + kTitleVersion,
        QStringLiteral("Checked: ") + r.checkedAt->toString(Qt::ISODate),
        QStringLiteral("Vantle UI: ") + QString::number(level) + QStringLiteral("%  rem=") + numberOrDash(remaining) +
            QStringLiteral("  source=") + source,
        battery_source::powerSourceAPI + QStringLiteral(": ") + percentOrDash(r.iopsPercent) +
            QStringLiteral("  rem=") + numberOrDash(r.iopsRemainingMin) + QStringLiteral(" min"),
        QStringLiteral("pmset: ") + percentOrDash(r.pmsetPercent) + QStringLiteral("  rem=") +
            numberOrDash(r.pmsetRemainingMin) + QStringLiteral(" min"),
        QStringLiteral("system_profiler SoC: ") + percentOrDash(r.profilerSoC) + QStringLiteral("  health=") +
            percentOrDash(r.profilerHealth),
        r.percentOK ? QStringLiteral("PASS charge % (within 1 pt)") : QStringLiteral("WARN charge % differ by >1 pt"),
        r.remainingOK ? QStringLiteral("PASS remaining (within 5 min)")
                      : QStringLiteral("WARN remaining differ by >5 min"),
    };
    // The finished text is kept in the report, so the stored copy and copyParityReport carry the
    // same wording.
    r.detailText = lines.join('\n');
    return r;
}

// Until a check has finished there is no report, and the clipboard is left as it was.
void BatteryMonitor::copyParityReport() const {
    if (!m_parityReport) return;
    platform::Pasteboard::setString(m_parityReport->detailText);
}

void BatteryMonitor::copyDiagnostics() const { platform::Pasteboard::setString(diagnosticsText()); }

// Describes the current snapshot, one reading per line. Unlike the parity report, a missing
// optional reading drops its whole line instead of printing a dash.
QString BatteryMonitor::diagnosticsText() const {
    std::optional<double> drain;
    {
        // The smoothed drain is shared under this mutex. It is copied out so that the lock is not
        // held while the text is built.
        QMutexLocker lock(&m_drainMutex);
        if (m_hasSmoothedDrain) drain = m_smoothedDrainPctPerHour;
    }
    const Snapshot& s = snapshot();
    const auto number = [](int value) { return QString::number(value); };
    QStringList lines{QStringLiteral("Vantle battery diagnostics") + kTitleVersion,
                      QStringLiteral("Menu / UI %: ") + number(s.levelPercent)};
    if (s.diagPmsetPercent) lines.append(QStringLiteral("pmset %: ") + number(*s.diagPmsetPercent));
    if (s.diagIOPSPercent)
        lines.append(battery_source::powerSourceAPI + QStringLiteral(" %: ") + number(*s.diagIOPSPercent));
    if (s.diagIOKitCurrentCapacity) {
        lines.append(battery_source::registry + QStringLiteral(" capacity: ") + number(*s.diagIOKitCurrentCapacity));
    }
    if (s.chemicalSoC) lines.append(QStringLiteral("Chemical StateOfCharge: ") + number(*s.chemicalSoC) + '%');
    if (s.rawMahLevelPercent) lines.append(QStringLiteral("Raw mAh ratio: ") + number(*s.rawMahLevelPercent) + '%');
    // The pair is printed only when both halves are known, since one figure alone would not show a
    // ratio.
    if (s.rawCurrentMah && s.rawMaxMah) {
        lines.append(QStringLiteral("mAh: ") + number(*s.rawCurrentMah) + QStringLiteral(" / ") + number(*s.rawMaxMah));
    }
    if (s.designMah) lines.append(QStringLiteral("Design mAh: ") + number(*s.designMah));
    if (s.healthPercent) lines.append(QStringLiteral("Maximum Capacity (health): ") + number(*s.healthPercent) + '%');
    if (s.cycleCount) lines.append(QStringLiteral("Cycles: ") + number(*s.cycleCount));
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    lines.append(QStringLiteral("Charging: ") + flag(s.isCharging) + QStringLiteral("  OnAC: ") + flag(s.isOnAC) +
                 QStringLiteral("  Source: ") + s.powerSource);
    lines.append(QStringLiteral("Rate: ") + s.chargeRateText + QStringLiteral("  Pack W: ") +
                 QString::asprintf("%.2f", s.packWattsSigned));
    if (s.amperageMa) lines.append(QStringLiteral("Amperage: ") + number(*s.amperageMa) + QStringLiteral(" mA"));
    if (s.voltageMv) lines.append(QStringLiteral("Voltage: ") + number(*s.voltageMv) + QStringLiteral(" mV"));
    // The source name belongs to this estimate, so it is printed only along with it.
    if (s.timeRemainingMinutes) {
        lines.append(QStringLiteral("Time remaining (min): ") + number(*s.timeRemainingMinutes) +
                     QStringLiteral("  source=") + s.remainingSource);
    }
    if (s.timeToFullMinutes) lines.append(QStringLiteral("Time to full (min): ") + number(*s.timeToFullMinutes));
    if (s.liveEstimateMinutes) {
        lines.append(QStringLiteral("Live pack-draw estimate (min): ") + number(*s.liveEstimateMinutes));
    }
    if (drain) lines.append(QString::asprintf("Observed drain: %.1f %%/hr", *drain));
    lines.append(QStringLiteral("Paths: ") + s.diagSourceLabel);
    lines.append(QStringLiteral("Note: Charge % follows ") + battery_source::powerSourceAPI +
                 QStringLiteral(" (same source as the desktop's battery indicator). Chemical gauge and raw mAh are "
                                "diagnostics only."));
    return lines.join('\n');
}

}  // namespace vantle
