/*
 * Looks up kinds and their names in one table, which serves both directions and the list of all
 * kinds.
 */
#include "monitor_ui/stat_detail_kind.h"

#include "foundation/raw_value_cases.h"

namespace vantle {
namespace {

using K = StatDetailKind;

// The 7 counts the entries: a new kind needs an entry and a higher count, or the functions below
// don't know it.
constexpr RawValueCases<K, 7> kKinds{{{K::clock, "clock"},
                                      {K::temperature, "temperature"},
                                      {K::cores, "cores"},
                                      {K::memory, "memory"},
                                      {K::storage, "storage"},
                                      {K::battery, "battery"},
                                      {K::cpuPower, "cpuPower"}}};

}  // namespace

QString rawValue(StatDetailKind kind) { return rawValueOf(kKinds, kind); }

std::optional<StatDetailKind> statDetailKindFromRawValue(const QString& raw) { return caseForRawValue(kKinds, raw); }

QList<StatDetailKind> allStatDetailKinds() { return allCasesOf(kKinds); }

}  // namespace vantle
