#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

namespace vantle::test {

// Screenshots for a person to look at, kept beside the test programs in
// artifacts/. Each returns the file's path, empty when it could not be saved.
inline QString artifactPath(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Lets the layouts that wait on each other's sizes settle, as the event
// loop does before the next frame.
inline void settleLayouts() {
    for (int pass = 0; pass < 8; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// The widget as it draws itself on screen, enlarged `scale` times for a
// closer look. (Rendering at a larger scale would be sharper, but buttons
// with a graphics effect are then drawn out of place.)
inline QString saveWidgetArtifact(QWidget* widget, const QString& name, int scale = 1) {
    settleLayouts();
    QImage image = widget->grab().toImage();
    if (scale > 1) image = image.scaled(image.size() * scale, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString path = artifactPath(name);
    return image.save(path) ? path : QString();
}

}  // namespace vantle::test
