/*
 * Maps the menu-bar density to its stored name, its title key and the text placed between two
 * slots; the title key is built from the stored name.
 */
#include "settings/menubar_density.h"

#include "foundation/raw_value_cases.h"

namespace vantle {
namespace {

using D = MenubarDensity;
constexpr RawValueCases<D, 3> kDensities{
    {{D::compact, "compact"}, {D::comfortable, "comfortable"}, {D::spacious, "spacious"}}};

}  // namespace

QString rawValue(MenubarDensity density) { return rawValueOf(kDensities, density); }

std::optional<MenubarDensity> menubarDensityFromRawValue(const QString& raw) {
    return caseForRawValue(kDensities, raw);
}

QList<MenubarDensity> allMenubarDensities() { return allCasesOf(kDensities); }

// Renaming a density in the table also changes the key looked up here: "compact" leads to
// "density.compact".
QString titleKey(MenubarDensity density) { return QStringLiteral("density.") + rawValue(density); }

// The gaps are 1, 3 and 5 characters wide; the two wider ones centre a middle dot between equal
// spaces.
QString separator(MenubarDensity density) {
    switch (density) {
    case D::compact: return QStringLiteral(" ");
    case D::comfortable: return QStringLiteral(" \u00B7 ");
    case D::spacious: return QStringLiteral("  \u00B7  ");
    }
    return QStringLiteral(" ");
}

}  // namespace vantle
