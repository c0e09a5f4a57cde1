/*
 * Converts the appearance choice to and from its stored name and applies it to the running
 * application. The seven modes collapse to three outcomes here: no override, light or dark. What
 * sets the panel types apart is not passed on by apply, which hands over the same dark name for
 * each.
 */
#include "settings/app_appearance_mode.h"

#include "foundation/raw_value_cases.h"
#include "platform/appearance.h"

#include <QCoreApplication>

namespace vantle {
namespace {

using Mode = AppAppearanceMode;
// Stored names are separate from the enumerator order, but the count of 7 has to grow with the
// enum.
constexpr RawValueCases<Mode, 7> kModes{{{Mode::system, "system"},
                                         {Mode::light, "light"},
                                         {Mode::dark, "dark"},
                                         {Mode::oled, "oled"},
                                         {Mode::ips, "ips"},
                                         {Mode::lcd, "lcd"},
                                         {Mode::miniLED, "miniLED"}}};

}  // namespace

QString rawValue(AppAppearanceMode mode) { return rawValueOf(kModes, mode); }

std::optional<AppAppearanceMode> appAppearanceModeFromRawValue(const QString& raw) {
    return caseForRawValue(kModes, raw);
}

QList<AppAppearanceMode> allAppAppearanceModes() { return allCasesOf(kModes); }

void apply(AppAppearanceMode mode) {
    // The appearance lives in the application (benchmarks run without one).
    if (QCoreApplication::instance() == nullptr) return;
    auto& appearance = platform::Appearance::shared();
    using Name = platform::Appearance::Name;
    switch (mode) {
    // An empty optional removes the override, so a light or dark choice made earlier does not
    // linger.
    case Mode::system: appearance.setApplicationAppearance(std::nullopt); break;
    case Mode::light: appearance.setApplicationAppearance(Name::aqua); break;
    // Switching from oled to lcd sets darkAqua again.
    case Mode::dark:
    case Mode::oled:
    case Mode::ips:
    case Mode::lcd:
    case Mode::miniLED: appearance.setApplicationAppearance(Name::darkAqua); break;
    }
}

}  // namespace vantle
