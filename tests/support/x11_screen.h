#pragma once

#include "platform/process_runner.h"
#include "support/image_checks.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGui/qwindowdefs.h>

#include <functional>
#include <optional>

namespace vantle::test {

// The X server of scripts/with-test-services, seen and clicked as a person would.

// Saves a picture of the whole screen beside the test programs
// (<build>/tests/artifacts/<name>), for a person to look at; its path, or empty.
QString saveScreenshot(const QString& name);
QImage grabScreen();

// Where the X server has a top-level window at this moment. Qt learns of each
// new place from the server's events, which may come in well after a resize
// on a loaded machine; until then its own idea of the place can be off.
QRect serverGeometry(WId window);

// Runs xdotool on the X server of with-test-services, or on `display`: real
// keys and pointer, and the windows it finds.
platform::ProcessResult xdotool(const QStringList& arguments, const QString& display = {});

// A real pointer click (xdotool) at a screen point; button 1 left, 3 right.
bool clickAt(QPoint at, int button, const QString& display = {});

// What `look` shows once it holds still: alike (within `compared`, when
// given) for two frames of any animation, so the pause between two frames
// does not pass for still, and taken by `accept`. None when it never does
// within `timeoutMs`.
std::optional<QImage> stillPicture(const std::function<QImage()>& look, const QRect& compared = {},
                                   const std::function<bool(const QImage&)>& accept = {}, int timeoutMs = 20000);

}  // namespace vantle::test
