/*
 * Converts font categories to and from their text form and lists them, with one table behind all
 * three functions.
 */
#include "settings/ui_font_category.h"

#include "foundation/raw_value_cases.h"

namespace vantle {
namespace {

using C = UIFontCategory;
// The texts also complete the "font.category." keys used for titles, so renaming one changes the
// title key looked up. The count 7 must follow the number of rows.
constexpr RawValueCases<C, 7> kCategories{{{C::all, "all"},
                                           {C::favorites, "favorites"},
                                           {C::sans, "sans"},
                                           {C::serif, "serif"},
                                           {C::display, "display"},
                                           {C::script, "script"},
                                           {C::mono, "mono"}}};

}  // namespace

QString rawValue(UIFontCategory category) { return rawValueOf(kCategories, category); }

std::optional<UIFontCategory> uiFontCategoryFromRawValue(const QString& raw) {
    return caseForRawValue(kCategories, raw);
}

QList<UIFontCategory> allUIFontCategories() { return allCasesOf(kCategories); }

}  // namespace vantle
