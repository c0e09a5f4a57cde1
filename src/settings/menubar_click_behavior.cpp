/*
 * Converts the click behavior to and from its stored name through one table and gives its fixed
 * English title.
 */
#include "settings/menubar_click_behavior.h"

#include "foundation/raw_value_cases.h"

namespace vantle {
namespace {

using B = MenubarClickBehavior;
// The names serve for writing and for reading back, so renaming one makes text written under the
// old name unreadable.
constexpr RawValueCases<B, 2> kBehaviors{{{B::popover, "popover"}, {B::mainWindow, "mainWindow"}}};

}  // namespace

QString rawValue(MenubarClickBehavior behavior) { return rawValueOf(kBehaviors, behavior); }

std::optional<MenubarClickBehavior> menubarClickBehaviorFromRawValue(const QString& raw) {
    return caseForRawValue(kBehaviors, raw);
}

QList<MenubarClickBehavior> allMenubarClickBehaviors() { return allCasesOf(kBehaviors); }

// Only mainWindow is tested; any other value takes the popover text.
QString title(MenubarClickBehavior behavior) {
    return behavior == B::mainWindow ? QStringLiteral("Open main window") : QStringLiteral("Open popover");
}

}  // namespace vantle
