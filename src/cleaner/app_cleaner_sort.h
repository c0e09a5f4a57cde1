#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The order of the cleaner's list; the raw value is the menu's label.
enum class AppCleanerSort { lastUsed, name, size };

QString rawValue(AppCleanerSort sort);
std::optional<AppCleanerSort> appCleanerSortFromRawValue(const QString& raw);
QList<AppCleanerSort> allAppCleanerSorts();

}  // namespace vantle
