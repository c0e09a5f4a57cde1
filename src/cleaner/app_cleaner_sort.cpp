/*
 * Ties each sort order to its menu label in one table that all three conversions read, so a new
 * order needs an entry there and a higher count.
 */
#include "cleaner/app_cleaner_sort.h"

#include "foundation/raw_value_cases.h"

namespace vantle {
namespace {

using Sort = AppCleanerSort;
constexpr RawValueCases<Sort, 3> kSorts{{{Sort::lastUsed, "Last used"}, {Sort::name, "Name"}, {Sort::size, "Size"}}};

}  // namespace

QString rawValue(AppCleanerSort sort) { return rawValueOf(kSorts, sort); }

std::optional<AppCleanerSort> appCleanerSortFromRawValue(const QString& raw) { return caseForRawValue(kSorts, raw); }

QList<AppCleanerSort> allAppCleanerSorts() { return allCasesOf(kSorts); }

}  // namespace vantle
