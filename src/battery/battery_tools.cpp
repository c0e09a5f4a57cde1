// The command-line battery sources: pmset, system_profiler and ioreg, run
// without a shell and parsed from their text.
#include "battery/battery_monitor.h"

#include "platform/process_runner.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace vantle {

namespace {

// Parses in 64 bits and then checks the int range, so 3000000000 gives none instead of wrapping to
// a wrong number.
std::optional<int> decimal(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(value);
}

// The cache is per thread, so it needs no lock. The reference points into the hash and a later
// insert may move the entries, so use it before asking for another pattern.
const QRegularExpression& cachedPattern(const QString& pattern) {
    // The tools' patterns are few and fixed; compile each once.
    thread_local QHash<QString, QRegularExpression> compiled;
    auto found = compiled.find(pattern);
    if (found == compiled.end()) found = compiled.insert(pattern, QRegularExpression(pattern));
    return *found;
}

}  // namespace

// Gives the tool's text only when it is non-empty, valid UTF-8 and either from a successful run or
// visibly about a battery. Each other outcome is none, so callers need no error handling of their
// own.
std::optional<QString> BatteryMonitor::runTool(const QString& path, const QStringList& arguments) const {
    const QString executable = QDir::cleanPath(m_sources.toolRoot + '/' + path);
    {
        // The lock covers just the lookup and is released before the tool runs, so a slow tool
        // doesn't block other callers.
        QMutexLocker lock(&m_toolMutex);
        if (m_missingTools.contains(executable)) return std::nullopt;
    }
    const platform::ProcessResult result = platform::ProcessRunner::run(executable, arguments, m_sources.toolTimeoutMs);
    using Status = platform::ProcessResult::Status;
    if (result.status == Status::Missing) {
        // Not on this system (never on Linux): don't look again on every refresh.
        QMutexLocker lock(&m_toolMutex);
        m_missingTools.insert(executable);
        return std::nullopt;
    }
    // A crashed run goes on, because it may have printed usable text first; the marker test below
    // decides. Other unfinished runs are dropped even if they left output.
    if (result.status != Status::Finished && result.status != Status::Crashed) return std::nullopt;
    if (result.standardOutput.isEmpty()) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(result.standardOutput);
    if (utf8.hasError()) return std::nullopt;
    if (result.succeeded()) return text;
    // After a failed run the text is kept only if it names the battery as pmset or ioreg prints
    // it, so a bare error message is never parsed as a reading.
    if (text.contains(QLatin1String("InternalBattery")) || text.contains(QLatin1String("AppleSmartBattery"))) {
        return text;
    }
    return std::nullopt;
}

std::optional<BatteryMonitor::Snapshot> BatteryMonitor::readPmsetSnapshot() const {
    const auto text = runTool(kPmsetPath, {QStringLiteral("-g"), QStringLiteral("batt")});
    if (!text) return std::nullopt;
    return pmsetSnapshotFrom(*text);
}

// Reads only the first line that names an internal battery. From "-InternalBattery-0 (id=1) 82%;
// discharging; 3:45 remaining" it gets level 82, on battery, 225 minutes remaining.
std::optional<BatteryMonitor::Snapshot> BatteryMonitor::pmsetSnapshotFrom(const QString& text) {
    static const QRegularExpression newline(QStringLiteral("[\\r\\n]"));
    QString line;
    bool found = false;
    for (const QString& candidate : text.split(newline)) {
        if (candidate.contains(QLatin1String("InternalBattery"))) {
            line = candidate;
            found = true;
            break;
        }
    }
    if (!found) return std::nullopt;

    Snapshot s;
    s.isPresent = true;
    static const QRegularExpression afterId(QStringLiteral("\\)\\s*(\\d+)%"));
    static const QRegularExpression anyPercent(QStringLiteral("(\\d+)%"));
    // The percentage right after the closing bracket of the id is preferred, and any other
    // percentage on the line is the fallback. The whole match is taken, such as ") 82%", so the
    // bracket, spaces and percent sign are stripped before parsing.
    if (const auto match = afterId.match(line); match.hasMatch()) {
        QString number = match.captured(0);
        number.remove(')');
        number = number.trimmed();
        number.remove('%');
        s.levelPercent = decimal(number).value_or(0);
    } else if (const auto fallback = anyPercent.match(line); fallback.hasMatch()) {
        s.levelPercent = decimal(fallback.captured(0).remove('%')).value_or(0);
    }
    const bool atFull = s.levelPercent > 99;

    const QString lower = line.toLower();
    // The order of these tests matters: "discharging" and "not charging" both contain "charging",
    // so they must be ruled out before the plain word is tried.
    if (lower.contains(QLatin1String("discharging"))) {
        s.isCharging = false;
        s.isOnAC = false;
    } else if (lower.contains(QLatin1String("not charging"))) {
        s.isOnAC = true;
    } else if (lower.contains(QLatin1String("charging"))) {
        s.isCharging = true;
        s.isOnAC = true;
    } else if (lower.contains(QLatin1String("charged")) || lower.contains(QLatin1String("ac attached"))) {
        s.isOnAC = true;
    }
    // The word "charged" settles it. Without it, a battery counts as full only when it is on AC,
    // not charging and at 100% or more.
    if (lower.contains(QLatin1String("charged"))) {
        s.isFullyCharged = true;
    } else {
        s.isFullyCharged = !s.isCharging && s.isOnAC && atFull;
    }

    // The same "h:mm remaining" text means time to full while charging and time left while
    // discharging. In the other states it is ignored.
    if (s.isCharging) {
        s.timeToFullMinutes = parseRemainingMinutes(line);
        if (s.timeToFullMinutes) s.chargeRateText = QString::asprintf("%d min", *s.timeToFullMinutes);
    } else if (lower.contains(QLatin1String("discharging"))) {
        s.timeRemainingMinutes = parseRemainingMinutes(line);
    }
    s.powerSource = s.isOnAC ? QStringLiteral("AC Power") : QStringLiteral("Battery Power");
    return s;
}

// Turns "3:45 remaining" into 3 * 60 + 45 = 225. A total of 0 gives none, so "0:00 remaining" is
// no estimate. The sum is done in 64 bits because a large hour count times 60 could overflow an
// int.
std::optional<int> BatteryMonitor::parseRemainingMinutes(const QString& line) {
    static const QRegularExpression remaining(QStringLiteral("(\\d+):(\\d+)\\s+remaining"));
    const auto match = remaining.match(line);
    if (!match.hasMatch()) return std::nullopt;
    const QStringList parts = match.captured(0).split(':');
    if (parts.size() < 2) return std::nullopt;
    const qint64 hours = decimal(parts[0]).value_or(0);
    // The second part still carries the word, as in "45 remaining", so only its leading digits are
    // parsed.
    qsizetype digits = 0;
    while (digits < parts[1].size() && parts[1][digits].isDigit()) ++digits;
    const qint64 minutes = decimal(parts[1].left(digits)).value_or(0);
    const qint64 total = hours * 60 + minutes;
    if (total < 1 || total > std::numeric_limits<int>::max()) return std::nullopt;
    return int(total);
}

BatteryMonitor::ProfilerBattery BatteryMonitor::readProfilerBattery() const {
    const auto text = runTool(kProfilerPath, {QStringLiteral("SPPowerDataType")});
    if (!text) return {};
    return profilerBatteryFrom(*text);
}

// Figures outside their range are dropped, not clamped. A charge of 0 is accepted here, though
// makeParityReport leaves it out of the comparison.
BatteryMonitor::ProfilerBattery BatteryMonitor::profilerBatteryFrom(const QString& text) {
    ProfilerBattery result;
    const auto soc = firstCapturedInt(QStringLiteral("State of Charge\\s*\\(%\\):\\s*(\\d+)"), text);
    if (soc && *soc >= 0 && *soc <= 100) result.stateOfCharge = soc;
    const auto maximum = firstCapturedInt(QStringLiteral("Maximum Capacity:\\s*(\\d+)\\s*%"), text);
    if (maximum && *maximum >= 1 && *maximum <= 100) result.maximumCapacity = maximum;
    return result;
}

// Returns the first group of the first match. A pattern that is invalid or has no group gives
// none, as does a number too large for an int.
std::optional<int> BatteryMonitor::firstCapturedInt(const QString& pattern, const QString& text) {
    const QRegularExpression& expression = cachedPattern(pattern);
    if (!expression.isValid() || expression.captureCount() < 1) return std::nullopt;
    const auto match = expression.match(text);
    if (!match.hasMatch() || !match.hasCaptured(1)) return std::nullopt;
    return decimal(match.captured(1));
}

// Skips the tool while the record already has a cycle count or health figure and the last merge is
// under 120 seconds old. A record with neither runs it regardless of the time.
void BatteryMonitor::applyIoregFallback(Snapshot& record, TimePoint now) {
    if ((record.cycleCount || record.healthPercent) && m_lastIoregRun &&
        now - *m_lastIoregRun < std::chrono::seconds(120)) {
        return;
    }
    const auto text = runTool(kIoregPath, {QStringLiteral("-rn"), QStringLiteral("AppleSmartBattery"),
                                           QStringLiteral("-c"), QStringLiteral("AppleSmartBattery")});
    if (!text) return;
    // The time is noted only after a successful merge, so a failed or empty read doesn't start the
    // 120-second pause.
    if (mergeIoregText(record, *text)) m_lastIoregRun = now;
}

// Parses everything into locals first and writes to the record only after the test for a battery
// or adapter, so a false return leaves the record unchanged.
bool BatteryMonitor::mergeIoregText(Snapshot& record, const QString& text) {
    const auto capture = [&text](const char* pattern) { return firstCapturedInt(QLatin1String(pattern), text); };
    const auto below = [](const std::optional<int>& value, int limit) { return value && *value < limit; };

    const bool installed = text.contains(QLatin1String("\"BatteryInstalled\" = Yes")) ||
                           text.contains(QLatin1String("\"built-in\" = Yes"));
    int level = 0;
    // Only values up to 100 pass as a percentage; a capacity in mAh such as 4500 is refused and
    // the next pattern is tried.
    if (const auto c = capture(R"(\"CurrentCapacity\"\s*=\s*(\d+))"); below(c, 101)) {
        level = *c;
    } else if (const auto nested = capture(R"(CurrentCapacity"=\s*(\d+))"); below(nested, 101)) {
        level = *nested;
    }
    const bool external = text.contains(QLatin1String("\"ExternalConnected\" = Yes")) ||
                          text.contains(QLatin1String("\"AppleRawExternalConnected\" = Yes"));
    // Three states: when the text doesn't say, this stays empty and the record keeps its own
    // charging flag.
    std::optional<bool> charging;
    bool yesMark = false;
    if (text.contains(QLatin1String("\"IsCharging\" = Yes"))) {
        charging = true;
        yesMark = true;
    } else if (text.contains(QLatin1String("\"IsCharging\" = No"))) {
        charging = false;
    }
    const int adapterWatts = capture(R"(\"Watts\"=(\d+))").value_or(0);

    double power = 0;
    const auto chargingCurrent = capture(R"(ChargingCurrent"=(\d+))");
    const auto batteryVoltage = capture(R"(AppleRawBatteryVoltage"=(\d+))");
    if (chargingCurrent && batteryVoltage && *chargingCurrent >= 1) {
        // Milliamps and millivolts become watts: 2000 mA at 12500 mV is 2.0 * 12.5 = 25 W. A
        // charging current of at least 1 also counts as charging, even over an explicit "No".
        power = *chargingCurrent / 1000.0 * (*batteryVoltage / 1000.0);
        charging = true;
        yesMark = true;
    } else if (const auto amperage = capture(R"(\"Amperage\"=(\d+))"); amperage && *amperage >= 1) {
        // No voltage is used here, so a fixed 12 takes its place: 2000 mA gives 24 W. The result
        // reaches the record only if it ends up charging.
        power = *amperage / 1000.0 * 12;
    }

    std::optional<int> toFull;
    // 65535 means no estimate and is refused. The general TimeRemaining figure counts as time to
    // full while charging and as time to empty otherwise, so it feeds only one of the two.
    if (const auto f = capture(R"(AvgTimeToFull"=\s*(\d+))"); below(f, 65535)) {
        toFull = f;
    } else if (yesMark) {
        if (const auto r = capture(R"(TimeRemaining"=\s*(\d+))"); r && *r <= 65534) toFull = r;
    }
    std::optional<int> toEmpty;
    if (!yesMark) {
        if (const auto e = capture(R"(AvgTimeToEmpty"=\s*(\d+))"); below(e, 65535)) {
            toEmpty = e;
        } else if (const auto r = capture(R"(TimeRemaining"=\s*(\d+))"); below(r, 65535)) {
            toEmpty = r;
        }
    }
    const auto cycles = capture(R"(CycleCount"=\s*(\d+))");
    std::optional<double> temperature;
    auto rawTemperature = capture(R"(Temperature"=\s*(\d+))");
    if (!rawTemperature) rawTemperature = capture(R"(AppleRawBatteryTemperature"=\s*(\d+))");
    // Readings from 201 up are taken as hundredths of a degree, so 3050 becomes 30.5, while 30
    // stays 30.
    if (rawTemperature) temperature = *rawTemperature >= 201 ? *rawTemperature / 100.0 : double(*rawTemperature);

    std::optional<int> health;
    if (const auto design = capture(R"(DesignCapacity"\s*=\s*(\d+))"); design && *design >= 1) {
        // Capped at 100, since a new pack can hold more than its design: 4650 of 5000 gives 93,
        // and 5200 of 5000 gives 100 instead of 104. The design check above rules out a division
        // by zero.
        const auto percentOf = [&](int value) {
            return int(std::min(std::round(double(value) / *design * 100), 100.0));
        };
        if (const auto raw = capture(R"(AppleRawMaxCapacity"\s*=\s*(\d+))"); raw && *raw >= 1) {
            health = percentOf(*raw);
        } else if (const auto maxCapacity = capture(R"(MaxCapacity"\s*=\s*(\d+))");
                   maxCapacity && *maxCapacity >= 101) {
            health = percentOf(*maxCapacity);
        }
    }

    if (level < 1) {
        if (const auto c = capture(R"(CurrentCapacity"\s*=\s*(\d+))"); below(c, 101)) level = *c;
    }
    // Without a level, external power, an installed battery or adapter watts, the text says
    // nothing useful, and the caller's record must stay as it is.
    if (level <= 0 && !external && !installed && adapterWatts <= 0) return false;

    record.isPresent = true;
    // Fills in a missing level but never replaces one already read. levelKnown is set with it,
    // because LowBatteryAutomation ignores a level without that mark.
    if (level > 0 && record.levelPercent <= 0) {
        record.levelPercent = level;
        record.levelKnown = true;
    }
    record.isOnAC = record.isOnAC || external;
    // Must come before the power and time steps below, which depend on the updated flag.
    if (charging) record.isCharging = *charging;
    if (adapterWatts > 0 && record.chargeWatts <= 0) record.chargeWatts = adapterWatts;
    // Power worked out from the current replaces the adapter's rating, which only fills an empty
    // figure.
    if (power > 0 && record.isCharging) record.chargeWatts = power;
    if (record.isCharging) {
        if (!record.timeToFullMinutes) record.timeToFullMinutes = toFull;
    } else if (!record.timeRemainingMinutes) {
        record.timeRemainingMinutes = toEmpty;
    }
    // Cycles and temperature take the new reading whenever there is one, while health only fills a
    // gap.
    if (cycles) record.cycleCount = cycles;
    if (temperature) record.temperatureCelsius = temperature;
    if (!record.healthPercent) record.healthPercent = health;
    return true;
}

}  // namespace vantle
