#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The font picker's categories: `all` and `favorites` are filters only; every
// catalog choice has one of the other five.
enum class UIFontCategory { all, favorites, sans, serif, display, script, mono };

QString rawValue(UIFontCategory category);
std::optional<UIFontCategory> uiFontCategoryFromRawValue(const QString& raw);
QList<UIFontCategory> allUIFontCategories();

}  // namespace vantle
