/*
 * Builds the status item's title by appending short pieces to one string. The overloads without
 * readings gather snapshots and settings from the shared objects and pass them to the overloads
 * that work on given inputs. Slot texts go through appendText, where a number that cannot be shown
 * becomes a dash. title() then adds the prerelease decorations in a fixed order, and whisper mode
 * may replace the finished text with a glyph. That last step changes the engine it is given, so
 * building a title can influence later ones.
 */
#include "status/menu_bar_status_formatter.h"

#include "battery/battery_monitor.h"
#include "foundation/build_channel.h"
#include "lab/compile_farm_detector.h"
#include "lab/meeting_cloak.h"
#include "lab/throttle_cosplay.h"
#include "sampling/btc_price_monitor.h"
#include "sampling/cpu_monitor.h"
#include "sampling/network_monitor.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "sampling/thermal_weather.h"

#include <QLatin1String>

#include <charconv>
#include <cmath>

namespace vantle {
namespace {

// Room for every decoration and eight slots without growing.
constexpr qsizetype kTitleCapacity = 128;
constexpr QStringView kDash = u"—";

// A fixed-point number in the C locale, without allocating; none when it is
// not finite or too large to be a reading.
class FixedText {
public:
    FixedText() = default;
    // The length stays 0 on failure, which is what the bool conversion tests. A value such as 1e30
    // needs 31 digits, does not fit the 24 characters and so counts as no number.
    FixedText(double value, int precision) {
        if (!std::isfinite(value)) return;
        const auto [last, error] = std::to_chars(m_buffer, m_buffer + sizeof m_buffer, value, std::chars_format::fixed,
                                                 precision);
        if (error == std::errc()) m_length = static_cast<qsizetype>(last - m_buffer);
    }
    explicit operator bool() const { return m_length > 0; }
    QLatin1String text() const { return QLatin1String(m_buffer, m_length); }

private:
    // Left uninitialised and without a closing null, as to_chars writes none; read it only up to
    // m_length.
    char m_buffer[24];
    qsizetype m_length = 0;
};

// Rounded to the nearest whole number, halves away from zero; never cast to an integer.
FixedText rounded(double value) { return FixedText(std::round(value) + 0.0, 0); }

// The number between its prefix and its unit, or "—" alone.
void appendNumber(QString& out, QStringView prefix, const FixedText& number, QStringView unit) {
    // Prefix and unit are dropped as well, so a bad price gives "—" and not "$—k".
    if (!number) {
        out.append(kDash);
        return;
    }
    out.append(prefix);
    out.append(number.text());
    out.append(unit);
}

void appendNetwork(QString& out, const MenuBarStatusFormatter::Readings& r) {
    char buffer[NetworkMonitor::kRateTextCapacity];
    const double mbps = r.network.downloadMbps;
    // A rate that is not finite is kept away from formatRate and takes the same path as an empty
    // text.
    const int length = std::isfinite(mbps) ? NetworkMonitor::formatRate(mbps, buffer) : 0;
    if (!r.network.isAvailable || length == 0) {
        out.append(kDash);
        return;
    }
    out.append(u'↓');
    for (int i = 0; i < length; ++i) {
        // Spaces are left out to keep the title narrow: "12 M" would come out as "↓12M".
        if (buffer[i] != ' ') out.append(QLatin1Char(buffer[i]));
    }
}

// At 80 percent this gives "80%" when not charging, "80% 45W" when charging at 45 W, and "80%⚡"
// when charging at an unknown rate.
void appendBattery(QString& out, const MenuBarStatusFormatter::Readings& r) {
    if (!r.battery.isPresent) {
        out.append(kDash);
        return;
    }
    const FixedText level = rounded(r.battery.levelPercent);
    if (!r.battery.isCharging) return appendNumber(out, {}, level, u"%");
    // A zero, negative or NaN wattage fails the comparison and counts as unknown.
    const FixedText watts = r.battery.chargeWatts > 0 ? FixedText(r.battery.chargeWatts, 0) : FixedText();
    if (!watts) return appendNumber(out, {}, level, u"%⚡");
    appendNumber(out, {}, level, u"% ");
    out.append(watts.text());
    out.append(u'W');
}

// A price not yet known shows "…", unlike one that is not a usable number. 67,890 dollars gives
// 67.89 and so "$68k", or "$68k?" when stale.
void appendBitcoin(QString& out, const BTCPriceSnapshot& price) {
    if (!price.priceUSD) {
        out.append(u'…');
        return;
    }
    appendNumber(out, u"$", FixedText(*price.priceUSD / 1000, 0), price.isStale ? u"k?" : u"k");
}

}  // namespace

QStringView MenuBarStatusFormatter::weatherWord(ThermalWeatherKind kind) {
    switch (kind) {
    case ThermalWeatherKind::clear: return u"Clear";
    case ThermalWeatherKind::breezy: return u"Breezy";
    case ThermalWeatherKind::humid: return u"Humid";
    case ThermalWeatherKind::heatwave: return u"Heat";
    case ThermalWeatherKind::storm: return u"Storm";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind lacks a word.
    return u"Clear";
}

void MenuBarStatusFormatter::appendText(QString& out, MenuBarSlot slot, const Readings& r) {
    switch (slot) {
    case MenuBarSlot::cpu: appendNumber(out, {}, rounded(r.cpu.totalUsage), u"%"); break;
    case MenuBarSlot::temp:
        // A reading of -0.3 rounds to negative zero; the 0.0 that rounded() adds makes it plain
        // zero, so this prints "0°" and not "-0°". The tilde marks an estimate.
        appendNumber(out, {}, rounded(r.cpu.temperature), r.cpu.temperatureEstimated ? u"°~" : u"°");
        break;
    case MenuBarSlot::ram: appendNumber(out, {}, rounded(r.cpu.memoryUsedPercent), u"%"); break;
    // Keeps one decimal, unlike the other slots: 12.34 gives "12.3W".
    case MenuBarSlot::power: appendNumber(out, {}, FixedText(r.cpu.packagePowerWatts, 1), u"W"); break;
    case MenuBarSlot::network: appendNetwork(out, r); break;
    case MenuBarSlot::battery: appendBattery(out, r); break;
    case MenuBarSlot::btc: appendBitcoin(out, r.btcPrice); break;
    case MenuBarSlot::weather: out.append(weatherWord(r.weather)); break;
    }
}

void MenuBarStatusFormatter::appendSlotsText(QString& out, MenuBarLayout layout, const QList<MenuBarSlot>& slots,
                                             MenubarDensity density, const Readings& r) {
    // An empty slot list falls back to the CPU as the minimal layout does, so the title is not
    // left blank.
    if (layout == MenuBarLayout::minimal || slots.isEmpty()) {
        appendText(out, MenuBarSlot::cpu, r);
        return;
    }
    const QString between = separator(density);
    for (qsizetype i = 0; i < slots.size(); ++i) {
        if (i > 0) out.append(between);
        appendText(out, slots[i], r);
    }
}

QString MenuBarStatusFormatter::text(MenuBarSlot slot, const Readings& readings) {
    QString out;
    out.reserve(16);
    appendText(out, slot, readings);
    return out;
}

QString MenuBarStatusFormatter::slotsText(MenuBarLayout layout, const QList<MenuBarSlot>& slots, MenubarDensity density,
                                          const Readings& readings) {
    QString out;
    out.reserve(kTitleCapacity);
    appendSlotsText(out, layout, slots, density, readings);
    return out;
}

// The early returns set the precedence: a release build gets plain slots, the cloak hides
// everything else, and whisper mode decides last, over the text already built.
QString MenuBarStatusFormatter::title(const Readings& r, const Context& c, WhisperEngine& whisper,
                                      WhisperEngine::Clock::time_point now) {
    QString out;
    out.reserve(kTitleCapacity);
    if (!c.prerelease) {
        appendSlotsText(out, c.layout, c.slots, c.density, r);
        return out;
    }
    // Returns before whisper.evaluate, so a cloaked title leaves the engine's hold and baseline as
    // they were.
    if (c.shouldCloak) {
        out.append(u"○ ");
        out.append(glyph(r.weather));
        return out;
    }
    if (c.throttleBadge) {
        out.append(*c.throttleBadge);
        out.append(u' ');
    }
    if (c.isBuilding) {
        out.append(u"Build · ");
    } else if (c.isCoolingDown) {
        out.append(u"Cool · ");
    }
    appendSlotsText(out, c.layout, c.slots, c.density, r);
    if (!c.whisperMode) return out;

    // Strictly below 25: 24.9 percent is low, 25 is not. A charging battery never counts as low.
    const bool lowBattery = r.battery.isPresent && !r.battery.isCharging && r.battery.levelPercent < 25;
    // Forced speaking travels in the building argument, so the engine reports it with the build
    // reason.
    const WhisperState state = whisper.evaluate(r.cpu.totalUsage, r.cpu.temperature, r.weather,
                                                c.isBuilding || c.forceSpeaking, lowBattery, c.whisperSensitivity, now);
    if (!state.isSpeaking()) {
        // Silence throws away the badge, any cool-down prefix and the slots. A build prefix cannot
        // be lost here, because building makes the engine speak.
        out.clear();
        out.append(glyph(r.weather));
        return out;
    }
    const QStringView word = weatherWord(r.weather);
    // Avoids naming the weather twice when the text or the chosen slots already have it.
    if (out.contains(word) || c.slots.contains(MenuBarSlot::weather)) return out;
    // Prepending works backwards: the separator goes in first and the word before it, giving for
    // example "Storm · 95%".
    out.prepend(u" · ");
    out.prepend(word);
    return out;
}

MenuBarStatusFormatter::Readings MenuBarStatusFormatter::currentReadings() {
    Readings r;
    r.cpu = CPUMonitor::shared().snapshot();
    r.network = NetworkMonitor::shared().snapshot();
    r.battery = BatteryMonitor::shared().snapshot();
    r.btcPrice = BTCPriceMonitor::shared().snapshot();
    r.weather = ThermalWeather::current();
    return r;
}

MenuBarStatusFormatter::Context MenuBarStatusFormatter::currentContext() {
    Context c;
    c.slots = MenuBarConfig::slots();
    c.layout = MenuBarConfig::layout();
    c.density = UICustomizationStore::shared().density();
    c.prerelease = BuildChannel::isPrerelease();
    // Outside prerelease builds the Lab's flags keep their defaults, and neither the detectors nor
    // the whisper settings are consulted.
    if (!c.prerelease) return c;
    const CompileFarmDetector& detector = CompileFarmDetector::shared();
    c.isBuilding = detector.isBuilding();
    c.isCoolingDown = detector.isCoolingDown();
    c.forceSpeaking = detector.forceSpeaking();
    // The context holds a view, not a copy, so the badge's characters must outlive it.
    c.throttleBadge = ThrottleCosplay::menuBarBadge();
    c.shouldCloak = MeetingCloak::shared().shouldCloak();
    c.whisperMode = SettingsKeys::whisperMode.value();
    if (c.whisperMode) c.whisperSensitivity = SettingsKeys::whisperSensitivity.value();
    return c;
}

QString MenuBarStatusFormatter::text(MenuBarSlot slot) { return text(slot, currentReadings()); }

QString MenuBarStatusFormatter::slotsText(MenuBarLayout layout) {
    return slotsText(layout, MenuBarConfig::slots(), UICustomizationStore::shared().density(), currentReadings());
}

QString MenuBarStatusFormatter::statusItemTitle() {
    // Uses the shared engine, so a call can extend its hold or renew its baseline, not just read
    // them.
    return title(currentReadings(), currentContext(), WhisperEngine::shared(), WhisperEngine::Clock::now());
}

}  // namespace vantle
