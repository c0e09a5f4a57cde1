/*
 * Maps each accent preset to its stored name, its title key and its colour. The kPresets table
 * serves both directions of the name conversion and the list of all presets, and the title key is
 * built from the stored name, so renaming an entry affects saved settings and translations alike.
 */
#include "settings/accent_preset.h"

#include "foundation/raw_value_cases.h"
#include "settings/theme_palette.h"

namespace vantle {
namespace {

using A = AccentPreset;
constexpr RawValueCases<A, 6> kPresets{{{A::cyan, "cyan"},
                                        {A::green, "green"},
                                        {A::orange, "orange"},
                                        {A::purple, "purple"},
                                        {A::pink, "pink"},
                                        {A::blue, "blue"}}};

}  // namespace

QString rawValue(AccentPreset preset) { return rawValueOf(kPresets, preset); }

std::optional<AccentPreset> accentPresetFromRawValue(const QString& raw) { return caseForRawValue(kPresets, raw); }

QList<AccentPreset> allAccentPresets() { return allCasesOf(kPresets); }

// A::pink gives "accent.pink", which has to exist in the localisation tables.
QString titleKey(AccentPreset preset) { return QStringLiteral("accent.") + rawValue(preset); }

QColor color(AccentPreset preset) {
    switch (preset) {
    case A::cyan: return QColor::fromRgbF(0.0f, 0.85f, 1.0f);
    case A::green: return ThemePalette::green();
    case A::orange: return ThemePalette::orange();
    case A::purple: return ThemePalette::purple();
    case A::pink: return ThemePalette::pink();
    case A::blue: return ThemePalette::blue();
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new preset lacks a case.
    return ThemePalette::blue();
}

}  // namespace vantle
