/*
 * Ties each font size to its stored name through one table, which serves both directions and the
 * list of all sizes, and to the factor that scales the UI.
 */
#include "settings/font_size_preset.h"

#include "foundation/raw_value_cases.h"

namespace vantle {
namespace {

using P = FontSizePreset;
constexpr RawValueCases<P, 4> kSizePresets{
    {{P::small, "small"}, {P::medium, "medium"}, {P::large, "large"}, {P::xlarge, "xlarge"}}};

}  // namespace

QString rawValue(FontSizePreset preset) { return rawValueOf(kSizePresets, preset); }

std::optional<FontSizePreset> fontSizePresetFromRawValue(const QString& raw) {
    return caseForRawValue(kSizePresets, raw);
}

QList<FontSizePreset> allFontSizePresets() { return allCasesOf(kSizePresets); }

double scale(FontSizePreset preset) {
    switch (preset) {
    case P::small: return 0.88;
    case P::medium: return 1.0;
    case P::large: return 1.12;
    // Kept as a fraction so that a base of 14 gives 22; a rounded 1.57 would give 21.98.
    case P::xlarge: return 22.0 / 14.0;
    }
    // Reached only by a value outside the enumerators, which then leaves the base size unchanged.
    return 1.0;
}

}  // namespace vantle
