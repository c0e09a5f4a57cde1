/*
 * Pins the exact strings shown in the menu bar, from one slot's text up to the whole title. Most
 * tests are tables: a row starts from the calm() readings, changes a few fields and compares the
 * result. Slot texts are checked first, then how layout, slot list and density join them, then the
 * badge, prefix, cloak and whisper parts that the title adds. Those tests pass readings and
 * context in as arguments. The last one uses the forms that read the shared monitors and saved
 * settings, so it depends on nothing having been sampled yet.
 */
#include "status/menu_bar_status_formatter.h"

#include "foundation/vantle_platform.h"
#include "lab/throttle_cosplay.h"
#include "sampling/cpu_monitor.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"

#include "support/defaults_sandbox.h"
#include "support/german_number_locale.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace vantle {
namespace {

using S = MenuBarSlot;
using L = MenuBarLayout;
using D = MenubarDensity;
using Kind = ThermalWeatherKind;
using F = MenuBarStatusFormatter;
using Readings = F::Readings;
using Context = F::Context;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The order matters: the expected strings for the full list, here and in the live test, follow it
// from CPU to weather.
const QList<S> kEverySlot{S::cpu, S::temp, S::ram, S::power, S::network, S::battery, S::btc, S::weather};

// A calm laptop on battery, every reading known.
Readings calm() {
    // Fields not set here keep their defaults, and the tables rely on them: the weather reads
    // Clear, the battery is not charging and the price is not stale.
    Readings r;
    // 7.4 must round down to 7, while 54.5 and 61.5 below are halves that must round up, to 55 and
    // 62.
    r.cpu.totalUsage = 7.4;
    r.cpu.temperature = 54.5;
    r.cpu.tempSource = QStringLiteral("Die idle (7)");
    r.cpu.temperatureEstimated = false;
    r.cpu.memoryUsedPercent = 61.5;
    // 4.25 has an exact binary form, so one decimal is a true tie. It goes to the even digit,
    // giving 4.2 and not 4.3.
    r.cpu.packagePowerWatts = 4.25;
    r.network.isAvailable = true;
    r.network.downloadMbps = 12.5;
    r.battery.isPresent = true;
    r.battery.levelPercent = 80;
    r.btcPrice.priceUSD = 64321;
    return r;
}

TEST(MenuBarStatusFormatterText, EverySlotAndItsEdges) {
    const struct {
        const char* name;
        S slot;
        std::function<void(Readings&)> change;
        // A UTF-16 literal can be viewed as a QStringView directly, so the arrows, degree signs
        // and dashes need no conversion before the comparison.
        const char16_t* text;
    } cases[] = {
        {"cpu rounds", S::cpu, [](Readings&) {}, u"7%"},
        {"cpu half rounds up", S::cpu, [](Readings& r) { r.cpu.totalUsage = 6.5; }, u"7%"},
        {"cpu 99.5 shows 100", S::cpu, [](Readings& r) { r.cpu.totalUsage = 99.5; }, u"100%"},
        {"cpu not a number", S::cpu, [](Readings& r) { r.cpu.totalUsage = nan; }, u"—"},
        {"cpu infinite", S::cpu, [](Readings& r) { r.cpu.totalUsage = inf; }, u"—"},
        {"measured temperature", S::temp, [](Readings&) {}, u"55°"},
        {"estimated temperature", S::temp, [](Readings& r) { r.cpu.temperatureEstimated = true; }, u"55°~"},
        {"temperature 54.4", S::temp, [](Readings& r) { r.cpu.temperature = 54.4; }, u"54°"},
        {"temperature not a number, no tilde", S::temp,
         [](Readings& r) {
             // Both fields are set so that the row shows the estimate mark is dropped along with
             // the number: the text is a bare dash, not a dash with a tilde.
             r.cpu.temperature = nan;
             r.cpu.temperatureEstimated = true;
         },
         u"—"},
        {"ram", S::ram, [](Readings&) {}, u"62%"},
        {"ram not a number", S::ram, [](Readings& r) { r.cpu.memoryUsedPercent = nan; }, u"—"},
        {"ram never read", S::ram, [](Readings& r) { r.cpu = CPUSnapshot(); }, u"—"},
        {"power one decimal", S::power, [](Readings& r) { r.cpu.packagePowerWatts = 4.26; }, u"4.3W"},
        {"power as %.1f rounds an exact tie", S::power, [](Readings&) {}, u"4.2W"},
        {"power zero", S::power, [](Readings& r) { r.cpu.packagePowerWatts = 0; }, u"0.0W"},
        {"power infinite", S::power, [](Readings& r) { r.cpu.packagePowerWatts = -inf; }, u"—"},
        {"network", S::network, [](Readings&) {}, u"↓12.5Mbps"},
        {"network tiny", S::network, [](Readings& r) { r.network.downloadMbps = 0.004; }, u"↓0Mbps"},
        {"network two decimals", S::network, [](Readings& r) { r.network.downloadMbps = 0.5; }, u"↓0.50Mbps"},
        {"network hundreds", S::network, [](Readings& r) { r.network.downloadMbps = 250.4; }, u"↓250Mbps"},
        {"network gigabit", S::network, [](Readings& r) { r.network.downloadMbps = 1234; }, u"↓1.2Gbps"},
        {"no network", S::network, [](Readings& r) { r.network.isAvailable = false; }, u"—"},
        {"network not a number", S::network, [](Readings& r) { r.network.downloadMbps = nan; }, u"—"},
        {"network infinite", S::network, [](Readings& r) { r.network.downloadMbps = inf; }, u"—"},
        {"battery discharging", S::battery, [](Readings&) {}, u"80%"},
        {"no battery", S::battery, [](Readings& r) { r.battery.isPresent = false; }, u"—"},
        {"charging with power", S::battery,
         [](Readings& r) {
             // A usable charging power replaces the bolt: 27.6 rounds to 28 and follows the level.
             r.battery.isCharging = true;
             r.battery.chargeWatts = 27.6;
         },
         u"80% 28W"},
        {"charging at 0 W", S::battery, [](Readings& r) { r.battery.isCharging = true; }, u"80%⚡"},
        {"charging at a power that is not a number", S::battery,
         [](Readings& r) {
             // A bad power must not cost the reader the level. Only the watts are dropped, and the
             // bolt still says that the battery is charging.
             r.battery.isCharging = true;
             r.battery.chargeWatts = nan;
         },
         u"80%⚡"},
        {"charging at an infinite power", S::battery,
         [](Readings& r) {
             r.battery.isCharging = true;
             r.battery.chargeWatts = inf;
         },
         u"80%⚡"},
        {"bitcoin", S::btc, [](Readings&) {}, u"$64k"},
        {"bitcoin stale", S::btc, [](Readings& r) { r.btcPrice.isStale = true; }, u"$64k?"},
        {"bitcoin before the first price", S::btc, [](Readings& r) { r.btcPrice.priceUSD.reset(); }, u"…"},
        {"bitcoin not a number", S::btc, [](Readings& r) { r.btcPrice.priceUSD = nan; }, u"—"},
        {"bitcoin absurdly large", S::btc, [](Readings& r) { r.btcPrice.priceUSD = 1e300; }, u"—"},
        {"power absurdly large", S::power, [](Readings& r) { r.cpu.packagePowerWatts = 1e300; }, u"—"},
        {"cpu absurdly large", S::cpu, [](Readings& r) { r.cpu.totalUsage = 1e300; }, u"—"},
        {"charging at an absurd power", S::battery,
         [](Readings& r) {
             // 1e300 is finite, so a check for NaN and infinity alone would let it through, yet it
             // is far outside the range of any integer type it might be rounded into.
             r.battery.isCharging = true;
             r.battery.chargeWatts = 1e300;
         },
         u"80%⚡"},
        {"weather clear", S::weather, [](Readings&) {}, u"Clear"},
        {"weather breezy", S::weather, [](Readings& r) { r.weather = Kind::breezy; }, u"Breezy"},
        {"weather humid", S::weather, [](Readings& r) { r.weather = Kind::humid; }, u"Humid"},
        {"weather heatwave", S::weather, [](Readings& r) { r.weather = Kind::heatwave; }, u"Heat"},
        {"weather storm", S::weather, [](Readings& r) { r.weather = Kind::storm; }, u"Storm"},
    };
    for (const auto& c : cases) {
        // Each row works on its own copy, so a change made by one row cannot reach the next.
        Readings r = calm();
        c.change(r);
        EXPECT_EQ(F::text(c.slot, r), QStringView(c.text)) << c.name;
    }
}

// German writes a decimal comma, so a formatter that followed the user's locale would give 4,3W
// here.
TEST(MenuBarStatusFormatterText, NumbersIgnoreTheUsersLocale) {
    test::GermanNumberLocale german;
    // Without the locale the checks below would pass without proving anything, so the test reports
    // itself as skipped.
    if (!german.active()) GTEST_SKIP() << "no de_DE.UTF-8 locale on this system (scripts/install-deps makes it)";
    Readings r = calm();
    // 4.26 is clear of the tie at 4.25, so a failure here points to the separator and not to
    // rounding.
    r.cpu.packagePowerWatts = 4.26;
    EXPECT_EQ(F::text(S::power, r), "4.3W");
    EXPECT_EQ(F::text(S::network, r), "↓12.5Mbps");
}

// Density only picks the separator: a space, a dot with one space on each side, or a dot with two.
// The layout decides which slots are used: minimal ignores the list, so bitcoin, temperature and
// battery still give just 7%. Otherwise order and duplicates are kept, and an empty list falls
// back to the CPU so that the text is never blank.
TEST(MenuBarStatusFormatterSlots, LayoutsAndDensities) {
    const struct {
        const char* name;
        L layout;
        QList<S> slots;
        D density;
        const char16_t* text;
    } cases[] = {
        {"comfortable", L::inline_, {S::cpu, S::temp, S::battery}, D::comfortable, u"7% · 55° · 80%"},
        {"compact", L::inline_, {S::cpu, S::temp, S::battery}, D::compact, u"7% 55° 80%"},
        {"spacious", L::inline_, {S::cpu, S::temp, S::battery}, D::spacious, u"7%  ·  55°  ·  80%"},
        {"combined is inline", L::combined, {S::cpu, S::temp, S::battery}, D::comfortable, u"7% · 55° · 80%"},
        {"order kept", L::inline_, {S::btc, S::cpu, S::temp}, D::comfortable, u"$64k · 7% · 55°"},
        {"cpu twice", L::inline_, {S::cpu, S::ram, S::cpu}, D::compact, u"7% 62% 7%"},
        {"minimal shows cpu alone", L::minimal, {S::btc, S::temp, S::battery}, D::spacious, u"7%"},
        {"empty list shows cpu", L::inline_, {}, D::comfortable, u"7%"},
        {"every slot", L::inline_, kEverySlot, D::comfortable,
         u"7% · 55° · 62% · 4.2W · ↓12.5Mbps · 80% · $64k · Clear"},
    };
    for (const auto& c : cases) {
        // The readings are the same for each row, so a difference can only come from layout, list
        // or density.
        EXPECT_EQ(F::slotsText(c.layout, c.slots, c.density, calm()), QStringView(c.text)) << c.name;
    }
}

// The title with whisper's decision taken by a fresh engine now.
QString titleOf(const Readings& r, const Context& c) {
    // An engine remembers that it spoke and goes on speaking for a while. One shared between rows
    // would let a speaking row change the silent row after it.
    WhisperEngine engine;
    return F::title(r, c, engine, WhisperEngine::Clock::now());
}

TEST(MenuBarStatusFormatterTitle, Decorations) {
    // Two slots are enough to tell the layouts apart: 7% · 55° when inline, 7% when minimal.
    const QList<S> slots{S::cpu, S::temp};
    const struct {
        const char* name;
        std::function<void(Readings&, Context&)> change;
        const char16_t* title;
    } cases[] = {
        {"prerelease, nothing going on", [](Readings&, Context&) {}, u"7% · 55°"},
        {"stable build shows no decoration",
         [](Readings&, Context& c) {
             // The other switches are all turned on together to show that this one flag shuts off
             // every one of them.
             c.prerelease = false;
             c.isBuilding = true;
             c.throttleBadge = u"🔥";
             c.shouldCloak = true;
             c.whisperMode = true;
         },
         u"7% · 55°"},
        {"building", [](Readings&, Context& c) { c.isBuilding = true; }, u"Build · 7% · 55°"},
        {"cooling down", [](Readings&, Context& c) { c.isCoolingDown = true; }, u"Cool · 7% · 55°"},
        {"a build wins over cooling",
         [](Readings&, Context& c) {
             // Only one prefix is shown, never both.
             c.isBuilding = true;
             c.isCoolingDown = true;
         },
         u"Build · 7% · 55°"},
        {"badge, then the build prefix",
         [](Readings&, Context& c) {
             // The badge text is used as given and is set off by a space, while the prefix is
             // joined to the slots with the dot separator.
             c.isBuilding = true;
             c.throttleBadge = u"🔥THRTL";
         },
         u"🔥THRTL Build · 7% · 55°"},
        {"minimal layout keeps its decorations",
         [](Readings&, Context& c) {
             // Minimal cuts down the slots only; the badge and the prefix are added outside them.
             c.layout = L::minimal;
             c.isCoolingDown = true;
             c.throttleBadge = u"🔥";
         },
         u"🔥 Cool · 7%"},
        {"cloak hides everything, even with whisper off",
         [](Readings& r, Context& c) {
             // Humid weather makes the two glyphs differ. The first circle stays the same and the
             // second is the weather's glyph; in clear weather both look alike, as in the next
             // row.
             r.weather = Kind::humid;
             c.shouldCloak = true;
             c.isBuilding = true;
             c.throttleBadge = u"🔥";
         },
         u"○ ◑"},
        {"cloak in clear weather", [](Readings&, Context& c) { c.shouldCloak = true; }, u"○ ○"},
        {"whisper silent in clear weather", [](Readings&, Context& c) { c.whisperMode = true; }, u"○"},
        {"whisper silent in breezy weather",
         [](Readings& r, Context& c) {
             // Breezy weather alone does not make whisper speak, which the build row further down
             // relies on.
             r.weather = Kind::breezy;
             c.whisperMode = true;
         },
         u"◔"},
        {"whisper speaking in a heatwave puts the word in front",
         [](Readings& r, Context& c) {
             // The word in front is the weather slot's short text, Heat, followed by the usual
             // separator.
             r.weather = Kind::heatwave;
             c.whisperMode = true;
         },
         u"Heat · 7% · 55°"},
        {"whisper speaking with the weather slot on",
         [](Readings& r, Context& c) {
             // The slot already shows the word, so it is not put in front as well; otherwise the
             // title would read Storm twice.
             r.weather = Kind::storm;
             c.slots = {S::weather, S::cpu};
             c.whisperMode = true;
         },
         u"Storm · 7%"},
        {"weather slot on but hidden by the minimal layout",
         [](Readings& r, Context& c) {
             // The word is left out because weather is in the configured list, even though minimal
             // does not draw that slot. Only the CPU remains.
             r.weather = Kind::storm;
             c.slots = {S::weather, S::cpu};
             c.layout = L::minimal;
             c.whisperMode = true;
         },
         u"7%"},
        {"whisper speaking for the build, after badge and prefix",
         [](Readings& r, Context& c) {
             // Breezy weather would stay silent by itself, so it is the build that makes whisper
             // speak here. The word goes before the badge and the prefix.
             r.weather = Kind::breezy;
             c.isBuilding = true;
             c.throttleBadge = u"🔥";
             c.whisperMode = true;
         },
         u"Breezy · 🔥 Build · 7% · 55°"},
        {"forced speaking counts as a build without its prefix",
         [](Readings&, Context& c) {
             // The weather is clear and no build flag is set, so speaking comes from this flag
             // alone, and no Build prefix appears.
             c.forceSpeaking = true;
             c.whisperMode = true;
         },
         u"Clear · 7% · 55°"},
        {"busy CPU speaks at the chosen sensitivity",
         [](Readings& r, Context& c) {
             // The weather stays Clear because it is a reading of its own here and is not worked
             // out again from the load.
             r.cpu.totalUsage = 40;
             c.whisperMode = true;
             c.whisperSensitivity = WhisperSensitivity::paranoid;
         },
         u"Clear · 40% · 55°"},
        {"the same load is quiet when normal",
         [](Readings& r, Context& c) {
             // Same load as above with the sensitivity left at its default, so the two rows differ
             // in that setting alone.
             r.cpu.totalUsage = 40;
             c.whisperMode = true;
         },
         u"○"},
        {"low battery speaks",
         [](Readings& r, Context& c) {
             // 24 speaks and the next row's 25 does not, which fixes the edge of the low battery
             // rule.
             r.battery.levelPercent = 24;
             c.whisperMode = true;
         },
         u"Clear · 7% · 55°"},
        {"25 % is not low",
         [](Readings& r, Context& c) {
             r.battery.levelPercent = 25;
             c.whisperMode = true;
         },
         u"○"},
        {"charging is not low",
         [](Readings& r, Context& c) {
             r.battery.levelPercent = 5;
             r.battery.isCharging = true;
             c.whisperMode = true;
         },
         u"○"},
        {"no battery is not low",
         [](Readings& r, Context& c) {
             // A missing battery may report a level of 0, so presence has to count before the
             // level does, or a desktop would speak all the time.
             r.battery.levelPercent = 0;
             r.battery.isPresent = false;
             c.whisperMode = true;
         },
         u"○"},
    };
    for (const auto& c : cases) {
        Readings r = calm();
        // The defaults of the table go in before the row's change, so that a row can override
        // them, as the stable build row does with prerelease and the weather rows do with the
        // slots.
        Context context;
        context.slots = slots;
        context.prerelease = true;
        c.change(r, context);
        EXPECT_EQ(titleOf(r, context), QStringView(c.title)) << c.name;
    }
}

TEST(MenuBarStatusFormatterTitle, WhisperIsAskedOnlyWhenTheTitleNeedsIt) {
    Readings hot = calm();
    hot.weather = Kind::heatwave;
    Context context;
    context.prerelease = true;
    context.whisperMode = true;
    context.shouldCloak = true;
    WhisperEngine engine;
    // Times are handed to the engine, so the test can move forward by seconds without sleeping.
    const auto t0 = WhisperEngine::Clock::now();
    // Cloaked: no evaluation, so no hold starts.
    EXPECT_EQ(F::title(hot, context, engine, t0), "○ ◕");
    // If the cloaked call had asked the engine about the heatwave, it would still be holding one
    // second later and this title would be Clear · 7% instead of the circle.
    context.shouldCloak = false;
    EXPECT_EQ(F::title(calm(), context, engine, t0 + std::chrono::seconds(1)), "○");
    // Speaking, then lingering on the engine it was given.
    EXPECT_EQ(F::title(hot, context, engine, t0 + std::chrono::seconds(2)), "Heat · 7%");
    // The hold keeps whisper speaking one second after the heatwave, but the word is taken from
    // the current readings, so it is Clear and not Heat.
    EXPECT_EQ(F::title(calm(), context, engine, t0 + std::chrono::seconds(3)), "Clear · 7%");
}

// Whether a temperature is an estimate is told from its source text alone. Taking the texts from
// selectTemperature itself makes a reworded source fail here instead of quietly losing the tilde.
TEST(MenuBarStatusFormatter, EstimateSourcesAreTheEstimatorsOwn) {
    using platform::ThermalState;
    const auto source = [](double load, std::vector<double> readings) {
        return CPUMonitor::selectTemperature(load, 0, ThermalState::Nominal, readings).source;
    };
    // Texts of the estimate.
    for (const QString& text : {CPUMonitor::kEstimateSource, CPUMonitor::kNewerSystemSource, source(20, {}),
                                source(5, {105, 104, 106}), QStringLiteral("Thermal Estimate")}) {
        EXPECT_TRUE(CPUSnapshot::isEstimateSource(text)) << text.toStdString();
    }
    // Texts of a measurement.
    for (const QString& text : {source(5, {48, 50}), source(60, {70, 72, 75}), source(20, {60, 62}),
                                source(5, {112, 98, 99, 97}), source(90, {20, 22})}) {
        // One outlier does not spoil a measurement: at 5 % load, 112 beside 98, 99 and 97 still
        // counts as measured, while 105, 104 and 106 above end in an estimate.
        EXPECT_FALSE(CPUSnapshot::isEstimateSource(text)) << text.toStdString();
    }
}

class MenuBarStatusFormatterLive : public test::DefaultsSandbox {
protected:
    void TearDown() override {
        // The flag is static and outlives the test, so it is put back before the base class tears
        // down.
        VantlePlatform::setIsMacOS26OrLater(false);
        test::DefaultsSandbox::TearDown();
    }
};

// The shared monitors before their first sample: no load, the CPU's temperature
// estimate of 0 °C, no network, no battery, no price, clear weather.
TEST_F(MenuBarStatusFormatterLive, ReadsTheSharedMonitorsAndSettings) {
    MenuBarConfig::setSlots(kEverySlot);
    UICustomizationStore::shared().setDensity(D::compact);
    // Nothing sampled yet: the memory is unknown, not 0 %.
    EXPECT_EQ(F::statusItemTitle(), "0% 0°~ — 0.0W — — … Clear");
    EXPECT_EQ(F::text(S::temp), "0°~");

    MenuBarConfig::setLayout(L::minimal);
    EXPECT_EQ(F::statusItemTitle(), "0%");
    // A layout passed in beats the saved one, which is minimal at this point; slots and density
    // still come from the settings.
    EXPECT_EQ(F::slotsText(L::inline_), "0% 0°~ — 0.0W — — … Clear");

    // No load, clear weather and an absent battery give whisper no reason to speak. The circle
    // also needs a prerelease context, since a stable one would go on showing 0%.
    defaults().setBool(SettingsKeys::whisperMode, true);
    EXPECT_EQ(F::statusItemTitle(), "○");
    defaults().setBool(SettingsKeys::throttleCosplay, true);
    EXPECT_EQ(F::statusItemTitle(), "○");
    // The store is a shared object, so compact would otherwise carry over into later tests.
    UICustomizationStore::shared().setDensity(D::comfortable);
}

}  // namespace
}  // namespace vantle
