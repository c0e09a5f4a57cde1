#include "support/x11_screen.h"

#include "platform/process_runner.h"
#include "support/artifacts.h"
#include "support/event_loop.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QElapsedTimer>
#include <QScreen>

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

std::optional<QImage> stillPicture(const std::function<QImage()>& look, const QRect& compared,
                                   const std::function<bool(const QImage&)>& accept, int timeoutMs) {
    constexpr int kStillMs = 100;
    const auto part = [&compared](const QImage& image) { return compared.isNull() ? image : image.copy(compared); };
    std::optional<QImage> last;
    QElapsedTimer unchanged;
    const bool still = spinUntil(
        [&] {
            QImage now = look();
            if (!last || part(*last) != part(now)) {
                last = std::move(now);
                unchanged.start();
                return false;
            }
            return unchanged.elapsed() >= kStillMs && (!accept || accept(*last));
        },
        timeoutMs);
    return still ? last : std::nullopt;
}

}  // namespace vantle::test
