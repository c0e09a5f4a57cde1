#pragma once

#include "battery/battery_snapshot.h"
#include "sampling/btc_price_snapshot.h"
#include "sampling/cpu_snapshot.h"
#include "sampling/network_snapshot.h"
#include "settings/menu_bar_layout.h"
#include "settings/menu_bar_slot.h"
#include "settings/menubar_density.h"
#include "sampling/thermal_weather_kind.h"
#include "status/whisper_engine.h"
#include "settings/whisper_sensitivity.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace vantle {

// The status item's title: one short text per enabled slot, joined by the
// density's separator and, in prerelease builds, decorated with the build and
// cool-down prefixes, the throttle badge, the meeting cloak and whisper mode.
// A reading that is not a finite number shows as "—". Main thread.
class MenuBarStatusFormatter {
public:
    // The readings a title shows, taken at one moment.
    struct Readings {
        CPUSnapshot cpu;
        NetworkSnapshot network;
        BatterySnapshot battery;
        BTCPriceSnapshot btcPrice;
        ThermalWeatherKind weather = ThermalWeatherKind::clear;
    };

    // What else decides the title: the settings and the Lab's flags.
    struct Context {
        QList<MenuBarSlot> slots{MenuBarSlot::cpu};
        MenuBarLayout layout = MenuBarLayout::inline_;
        MenubarDensity density = MenubarDensity::comfortable;
        bool prerelease = false;
        bool isBuilding = false;
        bool isCoolingDown = false;
        bool forceSpeaking = false;
        std::optional<QStringView> throttleBadge;
        bool shouldCloak = false;
        bool whisperMode = false;
        WhisperSensitivity whisperSensitivity = WhisperSensitivity::normal;
    };

    MenuBarStatusFormatter() = delete;

    // From the shared monitors, stores and settings, read now.
    static QString text(MenuBarSlot slot);
    static QString slotsText(MenuBarLayout layout);
    static QString statusItemTitle();
    static Readings currentReadings();
    static Context currentContext();

    // The same over given inputs.
    static QString text(MenuBarSlot slot, const Readings& readings);
    static QString slotsText(MenuBarLayout layout, const QList<MenuBarSlot>& slots, MenubarDensity density,
                             const Readings& readings);
    // Consults `whisper` only when the title needs its decision.
    static QString title(const Readings& readings, const Context& context, WhisperEngine& whisper,
                         WhisperEngine::Clock::time_point now);

    // The weather's word in the title; shorter than its title for heatwave.
    static QStringView weatherWord(ThermalWeatherKind kind);

private:
    static void appendText(QString& out, MenuBarSlot slot, const Readings& readings);
    static void appendSlotsText(QString& out, MenuBarLayout layout, const QList<MenuBarSlot>& slots,
                                MenubarDensity density, const Readings& readings);
};

}  // namespace vantle
