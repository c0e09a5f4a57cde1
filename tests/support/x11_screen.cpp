#include "support/x11_screen.h"

#include "platform/process_runner.h"
#include "support/artifacts.h"

#include <QGuiApplication>
#include <QHash>
#include <QPixmap>
#include <QScreen>

#include <cmath>

namespace vantle::test {

QImage grabScreen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

QString saveScreenshot(const QString& name) {
    const QString path = artifactPath(name);
    return grabScreen().save(path) ? path : QString();
}

bool clickAt(QPoint at, int button) {
    return platform::ProcessRunner::run("/usr/bin/xdotool", {"mousemove", QString::number(at.x()),
                                                              QString::number(at.y()), "click", QString::number(button)})
        .succeeded();
}

int pixelsApartFrom(const QImage& image, const QRect& area, const QColor& background) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (std::abs(image.pixelColor(x, y).lightnessF() - background.lightnessF()) > 0.3) ++count;
        }
    }
    return count;
}

QColor backdropOf(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    QRgb most = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (++counts[pixel] > counts.value(most)) most = pixel;
        }
    }
    return QColor::fromRgb(most);
}

int pixelsDrawnOn(const QImage& image, const QRect& area) {
    return pixelsApartFrom(image, area, backdropOf(image, area));
}

}  // namespace vantle::test
