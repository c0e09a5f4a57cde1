#include "support/x11_screen.h"

#include "platform/process_runner.h"
#include "support/artifacts.h"

#include <QGuiApplication>
#include <QPixmap>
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

}  // namespace vantle::test
