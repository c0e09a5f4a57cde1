#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The user's font size; its scale multiplies the base size of the UI metrics.
enum class FontSizePreset { small, medium, large, xlarge };

QString rawValue(FontSizePreset preset);
std::optional<FontSizePreset> fontSizePresetFromRawValue(const QString& raw);
QList<FontSizePreset> allFontSizePresets();
// 0.88, 1, 1.12 and 22/14 (so that the regular base of xlarge is 22 points).
double scale(FontSizePreset preset);

}  // namespace vantle
