// The UI configuration export and import of the UI customization store.
#include "settings/ui_customization_store.h"

#include "foundation/json_reading.h"
#include "foundation/json_writing.h"
#include "settings/menu_bar_config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>

#include <cmath>

namespace vantle {

namespace {

using Limit = void (UICustomizationStore::*)(double);
using Switch = void (UICustomizationStore::*)(bool);

// Ties a JSON member name to the getter and setter of one limit. Export reads through `get` and
// import writes through `set`, so both directions share one spelling of the key.
struct LimitMember {
    const char* key;
    double (UICustomizationStore::*get)() const;
    Limit set;
};

// A row added here is exported and imported with no other change in this file. Renaming a key
// makes import skip that member in texts exported earlier.
constexpr LimitMember kLimits[] = {
    {"cpuGreenMax", &UICustomizationStore::cpuGreenMax, &UICustomizationStore::setCpuGreenMax},
    {"cpuOrangeMax", &UICustomizationStore::cpuOrangeMax, &UICustomizationStore::setCpuOrangeMax},
    {"cpuRedMin", &UICustomizationStore::cpuRedMin, &UICustomizationStore::setCpuRedMin},
    {"tempGreenMax", &UICustomizationStore::tempGreenMax, &UICustomizationStore::setTempGreenMax},
    {"tempOrangeMax", &UICustomizationStore::tempOrangeMax, &UICustomizationStore::setTempOrangeMax},
};

// The same pairing for on/off members, a type of its own because the member pointers have other
// signatures.
struct SwitchMember {
    const char* key;
    bool (UICustomizationStore::*get)() const;
    Switch set;
};

constexpr SwitchMember kSwitches[] = {
    {"showPerCore", &UICustomizationStore::showPerCore, &UICustomizationStore::setShowPerCore},
    {"showFans", &UICustomizationStore::showFans, &UICustomizationStore::setShowFans},
    {"showProcesses", &UICustomizationStore::showProcesses, &UICustomizationStore::setShowProcesses},
};

// The case whose raw value the member holds exactly; none for anything else.
template <typename Enum>
std::optional<Enum> caseOf(const QJsonObject& object, const char* key, std::optional<Enum> (*fromRaw)(const QString&)) {
    // A missing member gives an undefined value, which is not a string, so it ends as no case just
    // like a number or null does.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? fromRaw(value.toString()) : std::nullopt;
}

}  // namespace

// Density, accent, click behaviour, switches and limits come from this store, while the layout and
// the slots are read from MenuBarConfig at the time of the call.
QString UICustomizationStore::exportJSON() const {
    QJsonObject configuration{
        {QStringLiteral("format"), configurationFormat},
        {QStringLiteral("density"), rawValue(m_density)},
        {QStringLiteral("accent"), rawValue(m_accentPreset)},
        {QStringLiteral("menubarClick"), rawValue(m_menubarClick)},
        {QStringLiteral("menuBarLayout"), rawValue(MenuBarConfig::layout())},
    };
    for (const SwitchMember& member : kSwitches) configuration.insert(QLatin1String(member.key), (this->*member.get)());
    for (const LimitMember& member : kLimits) {
        const double value = (this->*member.get)();
        // JSON has no form for NaN or infinity, so one such limit gives up the whole export
        // instead of writing a partial one.
        if (!std::isfinite(value)) return QStringLiteral("{}");
        configuration.insert(QLatin1String(member.key), value);
    }
    QJsonArray slots;
    for (MenuBarSlot slot : MenuBarConfig::slots()) slots.append(rawValue(slot));
    configuration.insert(QStringLiteral("menuBarSlots"), slots);
    return json_writing::pretty(configuration);
}

// Applies the members one by one through the setters, with no rollback. A member that is missing
// or of the wrong type leaves its setting alone: {"density": 5, "showFans": false} skips the
// density, turns the fans off and returns true. True therefore means that the text was a JSON
// object, not that anything changed.
bool UICustomizationStore::importJSON(const QString& text) {
    // A text that cannot be encoded without loss (a lone surrogate) is not JSON.
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    // The encoder works lazily and runs only on conversion to QByteArray. With `auto` here, the
    // error check below would come before any encoding and miss a bad text.
    const QByteArray bytes = toUtf8(text);
    if (toUtf8.hasError()) return false;
    const std::optional<QJsonObject> configuration = json_reading::object(bytes);
    // No setter has run up to here, so a false result means that nothing was changed.
    if (!configuration) return false;

    if (const auto density = caseOf(*configuration, "density", menubarDensityFromRawValue)) setDensity(*density);
    if (const auto accent = caseOf(*configuration, "accent", accentPresetFromRawValue)) setAccentPreset(*accent);
    if (const auto click = caseOf(*configuration, "menubarClick", menubarClickBehaviorFromRawValue)) {
        setMenubarClick(*click);
    }
    for (const SwitchMember& member : kSwitches) {
        const QJsonValue value = configuration->value(QLatin1String(member.key));
        // Only a JSON true or false counts; 1 or "true" is skipped.
        if (value.isBool()) (this->*member.set)(value.toBool());
    }
    for (const LimitMember& member : kLimits) {
        // Neither bounded nor ordered, as the setters take them.
        if (const auto value = json_reading::finiteNumber(configuration->value(QLatin1String(member.key)))) {
            (this->*member.set)(*value);
        }
    }
    if (const auto layout = caseOf(*configuration, "menuBarLayout", menuBarLayoutFromRawValue)) {
        MenuBarConfig::setLayout(*layout);
    }
    const QJsonValue slotsValue = configuration->value(QLatin1String("menuBarSlots"));
    if (slotsValue.isArray()) {
        QList<MenuBarSlot> slots;
        // One element that is not a string voids the whole list, whereas a string that names no
        // slot is merely dropped. Two known names and an unknown one set two slots; with a 5
        // added, the stored slots stay as they were.
        bool allStrings = true;
        for (const QJsonValue& element : slotsValue.toArray()) {
            allStrings = allStrings && element.isString();
            // Order and duplicates are passed on as they come.
            if (const auto slot = menuBarSlotFromRawValue(element.toString())) slots.append(*slot);
        }
        // An empty list is not written, because empty stored slots would switch the menu bar to
        // its legacy single mode.
        if (allStrings && !slots.isEmpty()) MenuBarConfig::setSlots(slots);
    }
    return true;
}

}  // namespace vantle
