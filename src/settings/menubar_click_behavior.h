#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// What a left click on the status item opens.
enum class MenubarClickBehavior { popover, mainWindow };

QString rawValue(MenubarClickBehavior behavior);
std::optional<MenubarClickBehavior> menubarClickBehaviorFromRawValue(const QString& raw);
QList<MenubarClickBehavior> allMenubarClickBehaviors();
// Fixed English texts, not looked up: "Open popover", "Open main window".
QString title(MenubarClickBehavior behavior);

}  // namespace vantle
