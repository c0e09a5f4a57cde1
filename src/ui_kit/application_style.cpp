#include "ui_kit/application_style.h"

#include "platform/appearance.h"
#include "settings/theme_palette.h"

#include <QApplication>
#include <QStyleFactory>

namespace vantle {
namespace {

void applyPalette() { QApplication::setPalette(ThemePalette::applicationPalette(platform::Appearance::shared().isDark())); }

}  // namespace

void ApplicationStyle::install() {
    static const bool installed = [] {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QObject::connect(&platform::Appearance::shared(), &platform::Appearance::effectiveAppearanceChanged, qApp,
                         applyPalette);
        applyPalette();
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace vantle
