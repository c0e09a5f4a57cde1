/*
 * Looks up the stored name and the title key of a menu-bar layout in one table, by position from
 * the enum value and by search from the stored name.
 */
#include "settings/menu_bar_layout.h"

namespace vantle {
namespace {

struct LayoutInfo {
    MenuBarLayout layout;
    const char* raw;
    const char* titleKey;
};

// Rows must follow the enum's declaration order, since info() uses the value as index. The texts
// differ on purpose from row to row: combined is stored as "combined" but titled by
// "layout.compact".
constexpr LayoutInfo kLayouts[] = {
    {MenuBarLayout::combined, "combined", "layout.compact"},
    {MenuBarLayout::inline_, "inline", "layout.inline"},
    {MenuBarLayout::minimal, "minimal", "layout.minimal"},
};

const LayoutInfo& info(MenuBarLayout layout) { return kLayouts[static_cast<int>(layout)]; }

}  // namespace

QString rawValue(MenuBarLayout layout) { return QString::fromLatin1(info(layout).raw); }

std::optional<MenuBarLayout> menuBarLayoutFromRawValue(const QString& raw) {
    for (const LayoutInfo& entry : kLayouts) {
        if (raw == QLatin1String(entry.raw)) return entry.layout;
    }
    return std::nullopt;
}

QString titleKey(MenuBarLayout layout) { return QString::fromLatin1(info(layout).titleKey); }

}  // namespace vantle
