#pragma once

#include "support/image_checks.h"

#include <QImage>
#include <QPoint>
#include <QString>

namespace vantle::test {

// The X server of scripts/with-test-services, seen and clicked as a person would.

// Saves a picture of the whole screen beside the test programs
// (<build>/tests/artifacts/<name>), for a person to look at; its path, or empty.
QString saveScreenshot(const QString& name);
QImage grabScreen();

// A real pointer click (xdotool) at a screen point; button 1 left, 3 right.
bool clickAt(QPoint at, int button);

}  // namespace vantle::test
