#include "ui_kit/application_style.h"

#include "platform/appearance.h"
#include "settings/theme_palette.h"
#include "ui_kit/keyboard_focus.h"

#include <QApplication>
#include <QPixmapCache>
#include <QStyleFactory>

namespace vantle {

void ApplicationStyle::install() {
    static const bool installed = [] {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPixmapCache::setCacheLimit(kPixmapCacheKiB);
        KeyboardFocus::install();
        // Light until the appearance exists: asking for it here would join the
        // session bus before whoever stands up the one the program should use.
        QApplication::setPalette(ThemePalette::applicationPalette(false));
        platform::Appearance::whenShared([](platform::Appearance& appearance) {
            const auto follow = [&appearance] {
                QApplication::setPalette(ThemePalette::applicationPalette(appearance.isDark()));
            };
            QObject::connect(&appearance, &platform::Appearance::effectiveAppearanceChanged, qApp, follow);
            follow();
        });
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace vantle
