/*
 * Decides which warnings a snapshot raises against the user's limits, then words and ranks them.
 * holding returns the kinds in a fixed order, temperature first and thermal pressure last; text
 * fills in the figures for one kind, and role names its severity. No state is kept, so a condition
 * that lasts is returned on every call, and spacing out repeated alerts is not done here.
 */
#include "advisor/advisor_warning_rules.h"

#include "foundation/number_text.h"

#include <cmath>

namespace vantle {

QList<AdvisorWarningKind> AdvisorWarningRules::holding(const SystemSnapshot& s, const AdvisorThresholds& t) {
    using K = AdvisorWarningKind;
    QList<K> kinds;
    // Critical is tested first so that at most one temperature kind is raised: with limits of 80
    // and 92, 95 °C gives tempCritical alone and 85 °C gives tempWarning. If the critical limit is
    // set at or below the warning limit, tempWarning cannot occur.
    if (s.cpu.temperature >= t.tempCritical) {
        kinds.append(K::tempCritical);
    } else if (s.cpu.temperature >= t.tempWarning) {
        kinds.append(K::tempWarning);
    }
    // These tests are independent, so several kinds can hold at once. Each includes its limit, and
    // a reading that is NaN compares false and raises nothing.
    if (s.cpu.totalUsage >= t.cpuWarning) kinds.append(K::cpuHigh);
    if (s.cpu.memoryUsedPercent >= t.ramWarning) kinds.append(K::ramHigh);
    if (s.gpu.usage >= t.gpuWarning) kinds.append(K::gpuHigh);
    // The limit as a whole number: 20 % is low against 20.9.
    if (s.battery.isPresent && s.battery.levelKnown && !s.battery.isOnAC &&
        s.battery.levelPercent <= std::trunc(t.batteryLow)) {
        kinds.append(K::batteryLow);
    }
    // Rests on the snapshot's thermal state alone; no user limit applies.
    if (s.isThermalStateElevated()) kinds.append(K::thermalPressure);
    return kinds;
}

// Does not check that the kind holds, so pass the same snapshot and thresholds that holding was
// given, or the sentence may claim a limit was crossed when it was not.
QString AdvisorWarningRules::text(AdvisorWarningKind kind, const SystemSnapshot& s, const AdvisorThresholds& t) {
    const auto usage = [](double value) { return NumberText::fixed(value, 0); };
    const auto whole = [](double value) { return NumberText::whole(value); };
    switch (kind) {
    case AdvisorWarningKind::tempWarning:
        return QStringLiteral("Warning: CPU temp ") + NumberText::fixed(s.cpu.temperature, 1) +
               QStringLiteral("°C is above your ") + whole(t.tempWarning) + QStringLiteral("°C warning threshold.");
    case AdvisorWarningKind::tempCritical:
        return QStringLiteral("CRITICAL: CPU temp ") + NumberText::fixed(s.cpu.temperature, 1) +
               QStringLiteral("°C exceeds your ") + whole(t.tempCritical) +
               QStringLiteral("°C limit. Ease load or improve cooling.");
    case AdvisorWarningKind::cpuHigh:
        return QStringLiteral("Warning: CPU usage ") + usage(s.cpu.totalUsage) + QStringLiteral("% exceeded your ") +
               whole(t.cpuWarning) + QStringLiteral("% threshold.");
    case AdvisorWarningKind::ramHigh:
        return QStringLiteral("Warning: RAM usage ") + usage(s.cpu.memoryUsedPercent) +
               QStringLiteral("% exceeded your ") + whole(t.ramWarning) + QStringLiteral("% threshold.");
    case AdvisorWarningKind::gpuHigh:
        return QStringLiteral("Warning: GPU usage ") + usage(s.gpu.usage) + QStringLiteral("% exceeded your ") +
               whole(t.gpuWarning) + QStringLiteral("% threshold.");
    case AdvisorWarningKind::batteryLow:
        return QStringLiteral("Warning: Battery at ") + QString::number(s.battery.levelPercent) +
               QStringLiteral("% — below your ") + whole(t.batteryLow) +
               QStringLiteral("% low-battery threshold. Plug in if you can.");
    case AdvisorWarningKind::thermalPressure:
        return QStringLiteral("Warning: Linux reports thermal pressure (") + s.thermalStateName() +
               QStringLiteral("). CPU may throttle soon.");
    }
    // Reached only by a value outside the enumerators, as each case returns.
    return {};
}

// thermalPressure ranks as critical although its text opens with "Warning", so severity has to be
// taken from here and not from the wording.
bool AdvisorWarningRules::isCritical(AdvisorWarningKind kind) {
    return kind == AdvisorWarningKind::tempCritical || kind == AdvisorWarningKind::thermalPressure;
}

QString AdvisorWarningRules::role(AdvisorWarningKind kind) {
    return isCritical(kind) ? QStringLiteral("critical") : QStringLiteral("warning");
}

}  // namespace vantle
