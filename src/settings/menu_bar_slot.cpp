/*
 * Holds the texts of every menu-bar slot in one table, read by position for a known slot and
 * searched for a stored name. The same table supplies the list of slots offered to the user.
 */
#include "settings/menu_bar_slot.h"

namespace vantle {
namespace {

struct SlotInfo {
    MenuBarSlot slot;
    const char* raw;
    const char* shortLabel;
    const char* titleKey;
};

// Rows must keep the enum's order, since info() indexes by value. That order is also the one in
// which the slots are offered.
constexpr SlotInfo kSlots[] = {
    {MenuBarSlot::cpu, "cpu", "CPU", "slot.cpu"},
    {MenuBarSlot::temp, "temp", "TEMP", "slot.temp"},
    {MenuBarSlot::ram, "ram", "RAM", "slot.ram"},
    {MenuBarSlot::power, "power", "PWR", "slot.power"},
    {MenuBarSlot::network, "network", "NET", "slot.network"},
    {MenuBarSlot::battery, "battery", "BAT", "slot.battery"},
    {MenuBarSlot::btc, "btc", "BTC", "slot.btc"},
    {MenuBarSlot::weather, "weather", "WX", "slot.weather"},
};

const SlotInfo& info(MenuBarSlot slot) { return kSlots[static_cast<int>(slot)]; }

}  // namespace

QString rawValue(MenuBarSlot slot) { return QString::fromLatin1(info(slot).raw); }

// Accepts "weather" in every build, so a weather slot already stored is still read where it is no
// longer offered.
std::optional<MenuBarSlot> menuBarSlotFromRawValue(const QString& raw) {
    for (const SlotInfo& entry : kSlots) {
        if (raw == QLatin1String(entry.raw)) return entry.slot;
    }
    return std::nullopt;
}

QString shortLabel(MenuBarSlot slot) { return QString::fromLatin1(info(slot).shortLabel); }

QString titleKey(MenuBarSlot slot) { return QString::fromLatin1(info(slot).titleKey); }

// Weather is the only slot filtered out: a prerelease build lists eight slots, another build the
// seven before it.
QList<MenuBarSlot> menuBarSlotOfferedCases(bool prerelease) {
    QList<MenuBarSlot> offered;
    for (const SlotInfo& entry : kSlots) {
        if (entry.slot != MenuBarSlot::weather || prerelease) offered.append(entry.slot);
    }
    return offered;
}

}  // namespace vantle
