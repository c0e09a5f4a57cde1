#pragma once

#include "settings/app_appearance_mode.h"

#include <QColor>
#include <QPalette>
#include <QString>

namespace vantle {

// The colours every tab shares (sRGB, opaque).
class ThemePalette {
public:
    ThemePalette() = delete;

    static QColor green();
    static QColor orange();
    static QColor red();
    static QColor purple();
    static QColor blue();
    static QColor pink();

    // Panel colours of a mode. The system mode gives the light or the dark
    // colour of the appearance in effect at the moment of the call.
    static QColor background(AppAppearanceMode mode);
    static QColor surface(AppAppearanceMode mode);
    static QColor stroke(AppAppearanceMode mode);

    // "Critical" red, "Warning" orange, any other text green (exact match).
    static QColor pressureColor(const QString& level);

    // The Fusion palette of the light or the dark appearance, from the panel colours.
    static QPalette applicationPalette(bool dark);
};

}  // namespace vantle
