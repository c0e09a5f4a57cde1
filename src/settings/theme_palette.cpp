/*
 * Supplies the shared colours: fixed accents, a background, surface and stroke for each appearance
 * mode, and a complete widget palette. The three panel getters go through one lookup, which asks
 * the platform for the current appearance when the mode is system. Nothing is cached, so a caller
 * that keeps a system colour has to ask again after the appearance changes. The widget palette
 * takes light or dark from its caller and draws on the same two base colour sets.
 */
#include "settings/theme_palette.h"

#include "platform/appearance.h"

namespace vantle {
namespace {

// Channels run from 0 to 1, so {1, 1, 1} is white; color() leaves the alpha at its opaque default.
struct Rgb {
    double r, g, b;
    QColor color() const { return QColor::fromRgbF(float(r), float(g), float(b)); }
};

struct PanelColors {
    Rgb background, surface, stroke;
};

using Mode = AppAppearanceMode;

constexpr PanelColors kLight{{0.96, 0.96, 0.98}, {1, 1, 1}, {0.82, 0.84, 0.9}};
constexpr PanelColors kDark{{0.05, 0.05, 0.08}, {0.1, 0.1, 0.14}, {0.2, 0.2, 0.28}};

PanelColors panel(Mode mode) {
    switch (mode) {
    case Mode::system: return platform::Appearance::shared().isDark() ? kDark : kLight;
    case Mode::light: return kLight;
    case Mode::dark: return kDark;
    case Mode::oled: return {{0, 0, 0}, {0.04, 0.04, 0.05}, {0.14, 0.14, 0.16}};
    case Mode::ips: return {{0.05, 0.06, 0.09}, {0.09, 0.1, 0.15}, {0.18, 0.22, 0.32}};
    case Mode::lcd: return {{0.11, 0.11, 0.13}, {0.15, 0.15, 0.18}, {0.26, 0.26, 0.3}};
    case Mode::miniLED: return {{0.02, 0.02, 0.04}, {0.07, 0.07, 0.11}, {0.16, 0.2, 0.3}};
    }
    // Each case above returns, so only a value outside the listed modes gets here, and it is given
    // the light colours.
    return kLight;
}

}  // namespace

QColor ThemePalette::green() { return Rgb{0.1, 1.0, 0.5}.color(); }
QColor ThemePalette::orange() { return Rgb{1.0, 0.55, 0.1}.color(); }
QColor ThemePalette::red() { return Rgb{1.0, 0.25, 0.25}.color(); }
QColor ThemePalette::purple() { return Rgb{0.72, 0.45, 1.0}.color(); }
QColor ThemePalette::blue() { return Rgb{0.35, 0.55, 1.0}.color(); }
QColor ThemePalette::pink() { return Rgb{0.96, 0.45, 0.71}.color(); }

QColor ThemePalette::background(AppAppearanceMode mode) { return panel(mode).background.color(); }
QColor ThemePalette::surface(AppAppearanceMode mode) { return panel(mode).surface.color(); }
QColor ThemePalette::stroke(AppAppearanceMode mode) { return panel(mode).stroke.color(); }

QColor ThemePalette::pressureColor(const QString& level) {
    if (level == QLatin1String("Critical")) return red();
    if (level == QLatin1String("Warning")) return orange();
    return green();
}

QPalette ThemePalette::applicationPalette(bool dark) {
    const PanelColors& colors = dark ? kDark : kLight;
    const QColor window = colors.background.color();
    const QColor surface = colors.surface.color();
    const QColor stroke = colors.stroke.color();
    const QColor text = dark ? QColor::fromRgbF(0.93f, 0.93f, 0.96f) : QColor::fromRgbF(0.1f, 0.1f, 0.13f);
    const QColor muted = dark ? QColor::fromRgbF(0.55f, 0.56f, 0.62f) : QColor::fromRgbF(0.45f, 0.46f, 0.52f);

    // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
    // and window. lighter() scales the HSV value by a percentage: the dark stroke's 0.28 blue
    // becomes about 0.45 at 160, and the light stroke's 0.9 becomes 0.99 at 110, still within
    // range.
    QPalette palette(text, surface, stroke.lighter(dark ? 160 : 110), stroke, stroke, text, text, surface, window);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Highlight, blue());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, blue());
    palette.setColor(QPalette::LinkVisited, purple());
    // Has to follow the constructor, which fills the disabled group with the normal text colour. A
    // later setColor() without a group on one of these roles would overwrite the muted colour
    // again.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, muted);
    }
    return palette;
}

}  // namespace vantle
