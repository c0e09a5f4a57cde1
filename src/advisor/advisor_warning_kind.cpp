/*
 * Gives each warning kind a text name, finds the kind for a name and lists all kinds. The three
 * functions read one constexpr table, so a name that can be written can also be read back.
 */
#include "advisor/advisor_warning_kind.h"

#include "foundation/raw_value_cases.h"

namespace vantle {

namespace {
using K = AdvisorWarningKind;
// A kind added to the enum needs a row here and a higher count, or it has no name.
constexpr RawValueCases<K, 7> kCases{{{K::tempWarning, "tempWarning"},
                                      {K::tempCritical, "tempCritical"},
                                      {K::cpuHigh, "cpuHigh"},
                                      {K::ramHigh, "ramHigh"},
                                      {K::gpuHigh, "gpuHigh"},
                                      {K::batteryLow, "batteryLow"},
                                      {K::thermalPressure, "thermalPressure"}}};
}  // namespace

QString rawValue(AdvisorWarningKind kind) { return rawValueOf(kCases, kind); }

std::optional<AdvisorWarningKind> advisorWarningKindFromRawValue(const QString& raw) {
    return caseForRawValue(kCases, raw);
}

QList<AdvisorWarningKind> allAdvisorWarningKinds() { return allCasesOf(kCases); }

}  // namespace vantle
