#pragma once

#include "foundation/build_channel.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// One value shown in the menu bar. Declaration order is the order of every
// list of all slots.
enum class MenuBarSlot { cpu, temp, ram, power, network, battery, btc, weather };

QString rawValue(MenuBarSlot slot);
std::optional<MenuBarSlot> menuBarSlotFromRawValue(const QString& raw);
// Fixed upper-case text, never localised.
QString shortLabel(MenuBarSlot slot);
QString titleKey(MenuBarSlot slot);
// The slots the status menu and settings page list; weather only in prerelease builds.
QList<MenuBarSlot> menuBarSlotOfferedCases(bool prerelease = BuildChannel::isPrerelease());

}  // namespace vantle
