#include "platform/status_icon.h"

#include <QImage>
#include <QPixmap>

namespace vantle::platform {

Appearance::Name appearanceOf(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5 ? Appearance::Name::darkAqua
                                                                                : Appearance::Name::aqua;
}

QIcon statusIcon(Appearance::Name panel) {
    const QString name = panel == Appearance::Name::darkAqua ? QStringLiteral(":/icons/icon-light")
                                                             : QStringLiteral(":/icons/icon-dark");
    QIcon icon;
    for (const QString& file : {name + QStringLiteral(".png"), name + QStringLiteral("@2x.png")}) {
        QImage image(file);
        // Two sizes of one icon, not one size at two scales: QIcon then picks
        // by pixels, for a panel's size and for a high-density screen alike.
        image.setDevicePixelRatio(1);
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace vantle::platform
