#include "cleaner/app_cleaner_sort.h"

#include "foundation/raw_value_cases.h"

namespace vantle {
namespace {

using S = AppCleanerSort;
constexpr RawValueCases<S, 3> kSorts{{{S::lastUsed, "Last used"}, {S::name, "Name"}, {S::size, "Size"}}};

}  // namespace

QString rawValue(AppCleanerSort sort) { return rawValueOf(kSorts, sort); }

std::optional<AppCleanerSort> appCleanerSortFromRawValue(const QString& raw) { return caseForRawValue(kSorts, raw); }

QList<AppCleanerSort> allAppCleanerSorts() { return allCasesOf(kSorts); }

}  // namespace vantle
