#include "settings/app_appearance_mode.h"

#include "foundation/raw_value_cases.h"
#include "platform/appearance.h"
#include "settings/theme_palette.h"

#include <QApplication>
#include <QStyleFactory>

namespace vantle {
namespace {

using Mode = AppAppearanceMode;
constexpr RawValueCases<Mode, 7> kModes{{{Mode::system, "system"},
                                         {Mode::light, "light"},
                                         {Mode::dark, "dark"},
                                         {Mode::oled, "oled"},
                                         {Mode::ips, "ips"},
                                         {Mode::lcd, "lcd"},
                                         {Mode::miniLED, "miniLED"}}};

void applyPalette() { QApplication::setPalette(ThemePalette::applicationPalette(platform::Appearance::shared().isDark())); }

}  // namespace

QString rawValue(AppAppearanceMode mode) { return rawValueOf(kModes, mode); }

std::optional<AppAppearanceMode> appAppearanceModeFromRawValue(const QString& raw) {
    return caseForRawValue(kModes, raw);
}

QList<AppAppearanceMode> allAppAppearanceModes() { return allCasesOf(kModes); }

void apply(AppAppearanceMode mode) {
    // Style and palette belong to a widget application (benchmarks run without one).
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    auto& appearance = platform::Appearance::shared();
    static const bool styled = [&appearance] {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // In the system mode the palette follows the desktop while the program runs.
        QObject::connect(&appearance, &platform::Appearance::effectiveAppearanceChanged, qApp, applyPalette);
        return true;
    }();
    Q_UNUSED(styled);
    using Name = platform::Appearance::Name;
    switch (mode) {
    case Mode::system: appearance.setApplicationAppearance(std::nullopt); break;
    case Mode::light: appearance.setApplicationAppearance(Name::aqua); break;
    case Mode::dark:
    case Mode::oled:
    case Mode::ips:
    case Mode::lcd:
    case Mode::miniLED: appearance.setApplicationAppearance(Name::darkAqua); break;
    }
    applyPalette();
}

}  // namespace vantle
